/*
 * Compares the table of board kinds with the code that writes, lists and trashes board files, so
 * that the two cannot drift apart. The fixture tests write real files into a temporary project and
 * look for them where the table says they are. The plain tests check the trash kinds over all
 * nested lists and feed small JSON texts, good and malformed, to the table's reader.
 */
#include "documents/board_kinds.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "documents/doc_files.h"
#include "documents/manuscript_order.h"
#include "documents/planning_files.h"
#include "support/project_fixture.h"
#include "trash/trash.h"

namespace oak {
namespace {

using test::readText;

// The result refers to the table's own element, not to a copy. An unknown name throws, which gtest
// reports as a failure of the running test.
const BoardKind& kindNamed(const std::string& name) {
  for (const BoardKind& kind : boardKinds()) {
    if (kind.name == name) return kind;
  }
  throw std::runtime_error("no board kind " + name);
}

// Goes depth first, a list before the lists inside it. A list without a trash kind adds nothing
// itself, but its nested lists are still visited. Duplicates stay in out, because the uniqueness
// test counts them.
void collectTrashKinds(const std::vector<ItemList>& lists, std::vector<std::string>& out) {
  for (const ItemList& list : lists) {
    if (!list.trashKind.empty()) out.push_back(list.trashKind);
    collectTrashKinds(list.lists, out);
  }
}

class BoardKinds : public test::ProjectTest {};

// Each board file the backend writes, written with a text of its own: the
// table must name the place where it lands.
TEST_F(BoardKinds, NameWhereTheBackendKeepsEachBoardFile) {
  const std::map<std::string, std::function<Status(const std::string&)>> writes = {
      {"outline", [&](const std::string& text) { return writeOutline(path, text); }},
      {"noteboard", [&](const std::string& text) { return writeNoteBoard(path, text); }},
      {"atlas", [&](const std::string& text) { return writeAtlas(path, text); }},
      {"character", [&](const std::string& text) { return writeCharacter(path, "a.json", text); }},
      {"codex", [&](const std::string& text) { return writeCodexEntry(path, "a.json", text); }},
  };
  std::set<std::string> described;
  for (const BoardKind& kind : boardKinds()) described.insert(kind.name);
  // The manuscript order has no writer in the map above; its path is compared on its own after the
  // loop. Since the two sets must be equal at the end, a kind added to the table fails here until
  // it is checked too.
  std::set<std::string> checked = {"manuscript-order"};
  for (const auto& [name, write] : writes) {
    SCOPED_TRACE(name);
    checked.insert(name);
    const BoardKind& kind = kindNamed(name);
    ASSERT_TRUE(write("{\"" + name + "\": 1}"));
    // A kind with an entry folder lands there as a.json, the name passed to its writer above; any
    // other kind has its one file at path.
    std::string relative = kind.entryFolder().empty() ? kind.path : kind.entryFolder() + "/a.json";
    EXPECT_EQ(readText(file(relative)), "{\"" + name + "\": 1}");
  }
  EXPECT_EQ(manuscriptOrderPath(path).rel.string(), kindNamed("manuscript-order").path);
  EXPECT_EQ(described, checked);
}

// A kind kept one file per entry is listed with the text fields the table
// names; its document kind's folder, where the trash puts a file back, is
// the table's.
TEST_F(BoardKinds, EntryKindsAreListedFromTheFolderOfTheirDocumentKind) {
  int entryKinds = 0;
  for (const BoardKind& kind : boardKinds()) {
    SCOPED_TRACE(kind.name);
    // A kind has an entry folder exactly when it has a document kind; one without the other fails.
    EXPECT_EQ(kind.entryFolder().empty(), kind.documentKind.empty());
    if (kind.documentKind.empty()) continue;
    ++entryKinds;
    // Compares addresses: the lookup has to return the element of the table itself, not an equal
    // copy.
    EXPECT_EQ(boardKindOfDocument(kind.documentKind), &kind);
    EXPECT_EQ(docDir(path, kind.documentKind).rel.string(), kind.entryFolder());
    Json content = Json::object();
    std::vector<std::string> values;
    for (const std::string& field : kind.textFields) {
      // Each field gets a text of its own, so values listed in another order than textFields would
      // show.
      content[field] = field + " text";
      values.push_back(field + " text");
    }
    test::writeText(file(kind.entryFolder() + "/entry.json"), content.dump());
    auto listed = listEntryFields(path, kind.documentKind, kind.textFields);
    ASSERT_TRUE(listed) << listed.error().message;
    EXPECT_EQ(*listed, (std::vector<EntryFields>{{"entry.json", values}}));
  }
  // Without this the test would pass on a table with no entry kinds, as the loop would skip every
  // row.
  EXPECT_GT(entryKinds, 0);
  EXPECT_EQ(boardKindOfDocument("chapter"), nullptr);
}

// Single items go to the trash under kinds of their own: never a kind the
// trash puts back as a file by itself.
TEST(BoardKindsTable, TrashKindsAreUniqueAndNoDocumentKinds) {
  std::vector<std::string> kinds;
  // These three are not taken from the board table, so they are put in by hand; the loop adds the
  // document kinds of the boards.
  std::set<std::string> fileKinds = {"chapter", "scene", std::string(kRecoveredKind)};
  for (const BoardKind& kind : boardKinds()) {
    collectTrashKinds(kind.lists, kinds);
    if (!kind.documentKind.empty()) fileKinds.insert(kind.documentKind);
  }
  // A set drops repeats: five kinds with one used twice would leave four, and the sizes would
  // differ.
  EXPECT_EQ(std::set<std::string>(kinds.begin(), kinds.end()).size(), kinds.size());
  for (const std::string& kind : kinds) EXPECT_FALSE(fileKinds.contains(kind)) << kind;
}

TEST(BoardKindsTable, ReadsNestedListsWithTheirFields) {
  // The kind gives no document kind and the inner list no trash kind; both must be read as empty
  // strings. The refs entry pairs a field with the key of the list it points to.
  auto read = readBoardKinds(R"({"kinds": [{"name": "b", "path": "b.json", "text": ["t"],
      "lists": [{"key": "maps", "id": "id", "text": ["name"], "trash": "map",
                 "lists": [{"key": "pins", "id": "pid", "text": [], "refs": {"to": "maps"}}]}]}]})");
  ASSERT_TRUE(read) << read.error().message;
  ASSERT_EQ(read->size(), 1u);
  const BoardKind& kind = read->front();
  EXPECT_EQ(kind.textFields, std::vector<std::string>{"t"});
  EXPECT_EQ(kind.documentKind, "");
  ASSERT_EQ(kind.lists.size(), 1u);
  EXPECT_EQ(kind.lists[0].trashKind, "map");
  ASSERT_EQ(kind.lists[0].lists.size(), 1u);
  const ItemList& pins = kind.lists[0].lists[0];
  EXPECT_EQ(pins.idField, "pid");
  EXPECT_EQ(pins.trashKind, "");
  EXPECT_EQ(pins.refs, (std::vector<std::pair<std::string, std::string>>{{"to", "maps"}}));
}

TEST(BoardKindsTable, RefusesATableOfAnotherShape) {
  // A message names the place as far as it is known: first the kind, then the key of the list, as
  // in "a l". A kind without a name is called "a board kind".
  const std::pair<const char*, const char*> cases[] = {
      {"{", "board kinds: "},
      {"[]", "board kinds: no list of kinds"},
      {R"({"kinds": [1]})", "board kinds: a board kind is not an object"},
      {R"({"kinds": [{"path": "a", "text": [], "lists": []}]})",
       "board kinds: a board kind: name is not a text"},
      {R"({"kinds": [{"name": "a", "path": "a", "text": [1], "lists": []}]})",
       "board kinds: a: text holds something not a text"},
      {R"({"kinds": [{"name": "a", "path": "a", "text": []}]})",
       "board kinds: a: lists is not a list"},
      {R"({"kinds": [{"name": "a", "path": "a", "text": [], "lists": [{"key": "l", "text": []}]}]})",
       "board kinds: a l: id is not a text"},
      {R"({"kinds": [{"name": "a", "path": "a", "text": [],
           "lists": [{"key": "l", "id": "id", "text": [], "refs": {"to": 2}}]}]})",
       "board kinds: a l: refs names no list for to"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    auto read = readBoardKinds(text);
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().message.starts_with(message)) << read.error().message;
  }
}

}  // namespace
}  // namespace oak
