/*
 * Drives the trash through its calls on a real temporary project: documents and board items are
 * deleted, listed, read, restored, discarded or emptied, and the files and index left on disk are
 * compared with what is expected. Identifiers are numbered from what the index already holds, so
 * the ids in the expectations follow from the order of the earlier steps. Several tests write an
 * index or stored files by hand to reach states that ordinary calls do not leave. Two tests change
 * the whole process, one its effective user and one its file size limit, and undo that before
 * checking results.
 */
#include "trash/trash.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <thread>

#include "app/app.h"
#include "support/app_services.h"
#include "support/ordinary_user.h"
#include "support/temp_dir.h"

namespace oak {
namespace {

using test::readText;
using test::TempDir;
using test::writeText;

// Matches exactly 20 characters: 10 for the date, the T, 8 for the time and the Z.
// indexWithoutTimes() cuts out and replaces that same length.
constexpr const char* kStamp = "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z";

// The other fields keep their defaults; the numbering tests need nothing but the id.
TrashItem withId(const char* id) {
  TrashItem item;
  item.id = id;
  return item;
}

class TrashTest : public ::testing::Test {
 protected:
  App app{test::testFacilities()};
  TempDir dir;
  // Must stay below `dir`, whose path it copies while the fixture is being built.
  std::string project = dir.path().string();

  fs::path items() const { return trashItemsFolder(project).full(); }
  fs::path index() const { return trashIndexPath(project).full(); }

  std::vector<std::string> listedIds() {
    std::vector<std::string> ids;
    auto listed = listTrash(app.services(), project);
    for (const TrashItem& item : listed.value()) ids.push_back(item.id);
    return ids;
  }

  // The index file with every deletion time replaced by a fixed word.
  std::string indexWithoutTimes() {
    std::string text = readText(index());
    const std::string key = "\"deletedAt\": \"";
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
      // The stamp is checked before it is replaced, so a malformed time is reported here by itself
      // and not hidden by the fixed word.
      EXPECT_THAT(text.substr(at + key.size(), 20), testing::MatchesRegex(kStamp));
      text.replace(at + key.size(), 20, "TIME");
    }
    return text;
  }
};

TEST_F(TrashTest, FirstDeletionCreatesTheTrashAndAnIndexOfOneEntry) {
  writeText(dir / "manuscript/chapter-03.md", "# The Ford\n\nThey crossed at dawn.\n");

  ASSERT_TRUE(deleteChapter(app.services(), project, "chapter-03.md"));

  EXPECT_FALSE(fs::exists(dir / "manuscript/chapter-03.md"));
  EXPECT_EQ(readText(items() / "trash-1-chapter-03.md"), "# The Ford\n\nThey crossed at dawn.\n");
  // The whole file is compared, so key order, indentation and the final newline are part of what
  // is fixed here. The stored name is the id, a hyphen and the old file name; the title comes from
  // the heading.
  EXPECT_EQ(indexWithoutTimes(),
            "{\n"
            "  \"version\": 1,\n"
            "  \"items\": [\n"
            "    {\n"
            "      \"id\": \"trash-1\",\n"
            "      \"kind\": \"chapter\",\n"
            "      \"filename\": \"chapter-03.md\",\n"
            "      \"title\": \"The Ford\",\n"
            "      \"deletedAt\": \"TIME\",\n"
            "      \"projectPath\": \"\",\n"
            "      \"stored\": \"trash-1-chapter-03.md\"\n"
            "    }\n"
            "  ]\n"
            "}\n");
}

TEST_F(TrashTest, EachDocumentKindLeavesItsOwnFolder) {
  writeText(dir / "manuscript/scenes/s.md", "# Scene\n");
  writeText(dir / "characters/character-01.json", R"({"name": "Ann"})");
  writeText(dir / "worldbuilding/codex/entry-01.json", R"({"title": "The Ford"})");

  ASSERT_TRUE(deleteScene(app.services(), project, "s.md"));
  ASSERT_TRUE(deleteCharacter(app.services(), project, "character-01.json"));
  ASSERT_TRUE(deleteCodexEntry(app.services(), project, "entry-01.json"));

  // The newest deletion comes first, so the list runs against the order of the calls above: the
  // codex entry is trash-3, the character trash-2 and the scene trash-1.
  auto listed = listTrash(app.services(), project).value();
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].kind, "codex");
  EXPECT_EQ(listed[0].title, "The Ford");
  EXPECT_EQ(listed[1].kind, "character");
  EXPECT_EQ(listed[1].title, "Ann");
  EXPECT_EQ(listed[2].kind, "scene");
  EXPECT_EQ(listed[2].stored, "trash-1-s.md");
  EXPECT_TRUE(fs::exists(items() / "trash-3-entry-01.json"));
}

TEST(TrashTitles, ComeFromTheContentElseTheFileName) {
  struct Case {
    const char* kind;
    const char* filename;
    const char* content;
    const char* title;
  };
  // In these cases a .md file gives its heading, without the mark, and a .txt file its first line
  // as it stands, whatever the case of the extension: "# Notes" keeps its mark. A character gives
  // its "name" and a codex entry its "title", untrimmed. Empty text, an empty or non-string field,
  // broken JSON or a JSON array falls back to the file name without its extension.
  const Case cases[] = {
      {"chapter", "c.md", "\n\n# The Ford\n\nbody", "The Ford"},
      {"chapter", "c.md", "Plain prose first.\n", "c"},
      {"scene", "s.txt", "First line\n\nbody", "First line"},
      {"scene", "s.TXT", "# Notes\n", "# Notes"},
      {"chapter", "empty.md", "", "empty"},
      {"character", "character-01.json", R"({"name": "  Ann  "})", "  Ann  "},
      {"character", "character-02.json", R"({"name": ""})", "character-02"},
      {"character", "character-03.json", R"({"name": 7})", "character-03"},
      {"codex", "entry-01.json", R"({"title": "Ford", "name": "x"})", "Ford"},
      {"codex", "entry-02.json", "{not json", "entry-02"},
      {"codex", "entry-03.json", R"(["title"])", "entry-03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filename);
    EXPECT_EQ(docTitle(c.kind, c.filename, c.content), c.title);
  }
}

TEST(TrashIdentifiers, NumbersAndTheNextIdentifier) {
  // The "trash-" prefix is optional, and what follows must be one signed integer to the very end.
  // So "trash--3" is -3, while "trash-4a", a space before the digit or a second sign gives 0, and
  // so does a number too large for 64 bits.
  const std::pair<const char*, std::int64_t> numbers[] = {
      {"trash-7", 7},
      {"12", 12},
      {"trash--3", -3},
      {"trash-+4", 4},
      {"trash-+-4", 0},
      {"trash-x", 0},
      {"trash-", 0},
      {"", 0},
      {"trash-4a", 0},
      {"trash- 4", 0},
      {"trash-99999999999999999999", 0},
  };
  for (auto [id, number] : numbers) EXPECT_EQ(trashSeq(id), number) << id;

  // The next number is one above the highest in use, and never below 1: 2 and 7 give 8, while -5
  // alone gives 1, not -4.
  EXPECT_EQ(nextTrashID({}), "trash-1");
  EXPECT_EQ(nextTrashID({withId("trash-2"), withId("trash-7")}), "trash-8");
  EXPECT_EQ(nextTrashID({withId("trash--5")}), "trash-1");
}

TEST_F(TrashTest, NumbersAreReusedAfterDiscardAndStartAgainAfterEmptying) {
  // Neither entry has a stored file. The number comes from the index, where 7 is the highest, so
  // the deletion below becomes trash-8 although 1 and 3 to 6 are free.
  writeText(index(), R"({"version": 1, "items": [
    {"id": "trash-2", "kind": "note", "stored": "trash-2.json"},
    {"id": "trash-7", "kind": "note", "stored": "trash-7.json"}]})");
  ASSERT_TRUE(deleteItem(app.services(), project, "note", "n", "{}"));
  EXPECT_THAT(listedIds(), testing::ElementsAre("trash-8", "trash-7", "trash-2"));

  // With trash-8 gone the highest number is 7 again, so the next item gets the same id. An id
  // therefore names an item only as long as its entry exists.
  ASSERT_TRUE(discardTrashItem(app.services(), project, "trash-8"));
  ASSERT_TRUE(deleteItem(app.services(), project, "note", "n", "{}"));
  EXPECT_THAT(listedIds(), testing::ElementsAre("trash-8", "trash-7", "trash-2"));

  ASSERT_TRUE(emptyTrash(app.services(), project));
  EXPECT_EQ(readText(index()), "{\n  \"version\": 1,\n  \"items\": []\n}\n");
  ASSERT_TRUE(deleteItem(app.services(), project, "note", "n", "{}"));
  EXPECT_THAT(listedIds(), testing::ElementsAre("trash-1"));
}

TEST_F(TrashTest, BadArgumentsTouchNothing) {
  writeText(dir / "manuscript/.hidden.md", "x");
  struct Case {
    Status status;
    const char* message;
  };
  // The calls run while this array is being filled, so all five are over before the first message
  // is compared, and the two checks after the loop cover them together.
  const Case cases[] = {
      {deleteChapter(app.services(), project, "../outside.md"),
       "invalid filename: \"../outside.md\""},
      {deleteScene(app.services(), project, ""), "invalid filename: \"\""},
      {deleteChapter(app.services(), project, ".hidden.md"), "invalid filename: \".hidden.md\""},
      {deleteItem(app.services(), project, "scene", "t", "{}"),
       "\"scene\" is a document kind; use its Delete method"},
      {deleteItem(app.services(), project, " \t ", "t", "{}"), "a trashed item needs a kind"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.status);
    EXPECT_EQ(c.status.error().message, c.message);
  }
  // Not even the trash folder was made: the arguments are refused before anything is written.
  EXPECT_FALSE(fs::exists(dir / ".trash"));
  EXPECT_TRUE(fs::exists(dir / "manuscript/.hidden.md"));
}

TEST_F(TrashTest, AMissingDocumentFailsAndLeavesTheIndexAlone) {
  auto status = deleteChapter(app.services(), project, "gone.md");
  ASSERT_FALSE(status);
  EXPECT_THAT(status.error().message, testing::HasSubstr("gone.md"));
  // The failed deletion did not create an index, and the listing below treats the absent file as
  // an empty trash, not as an error.
  EXPECT_FALSE(fs::exists(index()));
  EXPECT_TRUE(listTrash(app.services(), project).value().empty());
}

TEST_F(TrashTest, BoardItemsAreStoredByteForByteAndComeBackWhole) {
  // Starts like JSON but goes on with plain words and ends in a byte that is not valid UTF-8.
  // Parsing or re-encoding the payload on its way in or out would change it or fail.
  const std::string payload = "{\"kind\": \"note\", \"text\": \"caf\xC3\xA9\"} not json \xFF";
  ASSERT_TRUE(deleteItem(app.services(), project, "note", "  A note\n", payload));
  EXPECT_EQ(readText(items() / "trash-1.json"), payload);
  auto listed = listTrash(app.services(), project).value();
  ASSERT_EQ(listed.size(), 1u);
  // The title loses its surrounding spaces and newline, unlike the payload, which is kept as
  // given.
  EXPECT_EQ(listed[0].title, "A note");
  EXPECT_EQ(listed[0].filename, "");
  // The listing fills in the path it was called with, while the index on disk holds an empty
  // string, so the file does not depend on where the project lies.
  EXPECT_EQ(listed[0].projectPath, project);
  EXPECT_THAT(readText(index()), testing::HasSubstr("\"projectPath\": \"\""));

  auto restored = restoreTrashItem(app.services(), project, "trash-1");
  ASSERT_TRUE(restored) << restored.error().message;
  EXPECT_EQ(restored->kind, "note");
  EXPECT_EQ(restored->filename, "");
  EXPECT_EQ(restored->content, payload);
  // Restoring a board item hands back its content and takes both file and entry out of the trash;
  // putting it into a board is left to the caller.
  EXPECT_FALSE(fs::exists(items() / "trash-1.json"));
  EXPECT_TRUE(listTrash(app.services(), project).value().empty());
}

// Reading an item leaves it in the trash until the interface has put it back
// into its board and discards the entry.
TEST_F(TrashTest, ReadingABoardItemLeavesItInTheTrash) {
  // The kind is unfamiliar on purpose: it must be stored and returned as it is, not refused or
  // replaced.
  ASSERT_TRUE(deleteItem(app.services(), project, "evil-future-kind", "From later", "the payload"));
  std::string before = readText(index());

  auto read = readTrashItem(app.services(), project, "trash-1");
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->kind, "evil-future-kind");
  EXPECT_EQ(read->filename, "");
  EXPECT_EQ(read->content, "the payload");
  EXPECT_EQ(readText(index()), before);
  EXPECT_EQ(readText(items() / "trash-1.json"), "the payload");

  writeText(dir / "manuscript/c.md", "# C\n");
  ASSERT_TRUE(deleteChapter(app.services(), project, "c.md"));
  // Reading is for board items only. A document entry is refused with a pointer to the call that
  // moves the file back, and the check after the loop shows that the refusal left its file in
  // place.
  const std::pair<const char*, const char*> refused[] = {
      {"trash-2", "\"chapter\" goes back as a file; use RestoreTrashItem"},
      {"trash-9", "that item is no longer in the trash"},
  };
  for (auto [id, message] : refused) {
    auto failed = readTrashItem(app.services(), project, id);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, message);
  }
  EXPECT_TRUE(fs::exists(items() / "trash-2-c.md"));
}

TEST_F(TrashTest, ListingSortsNewestFirstAndKeepsIndexOrderForEqualNumbers) {
  // "trash-2" and "2" both count as 2, and "x" and "y" both as 0, so the order within each pair
  // must be the one in the index. The version is not a number here and the entries name no stored
  // file; neither stops the listing.
  writeText(index(), R"({"version": "ignored", "items": [
    {"id": "trash-2", "kind": "note"}, {"id": "x", "kind": "note"},
    {"id": "2", "kind": "note"}, {"id": "trash-10", "kind": "note"},
    {"id": "y", "kind": "note"}]})");
  EXPECT_THAT(listedIds(), testing::ElementsAre("trash-10", "trash-2", "2", "x", "y"));
  // A project folder that does not exist gives an empty list and no error.
  EXPECT_TRUE(listTrash(App(test::testFacilities()).services(), (dir / "no-such-project").string())
                  .value()
                  .empty());
}

TEST_F(TrashTest, RestoreChoosesAFreeNameAndCreatesTheFolder) {
  writeText(dir / "manuscript/chapter-02.md", "# Old\n");
  ASSERT_TRUE(deleteChapter(app.services(), project, "chapter-02.md"));
  writeText(dir / "manuscript/chapter-02.md", "# New\n");
  ASSERT_TRUE(deleteChapter(app.services(), project, "chapter-02.md"));
  writeText(dir / "manuscript/chapter-02.md", "# Newest\n");

  // trash-1 holds the old text and trash-2 the new one, while chapter-02.md is taken by the
  // newest. The first restore therefore adds "-restored"; the second finds that name taken as well
  // and adds "-restored-2".
  auto first = restoreTrashItem(app.services(), project, "trash-1");
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(first->kind, "chapter");
  EXPECT_EQ(first->filename, "chapter-02-restored.md");
  EXPECT_EQ(first->content, "");
  EXPECT_EQ(readText(dir / "manuscript/chapter-02-restored.md"), "# Old\n");
  auto second = restoreTrashItem(app.services(), project, "trash-2");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->filename, "chapter-02-restored-2.md");
  EXPECT_EQ(readText(dir / "manuscript/chapter-02.md"), "# Newest\n");

  writeText(dir / "manuscript/scenes/s.md", "scene");
  ASSERT_TRUE(deleteScene(app.services(), project, "s.md"));
  // The restore has to make this folder again before it can move the scene back. The scene is
  // trash-1 because both chapters have left the index, so numbering started over.
  fs::remove_all(dir / "manuscript/scenes");
  auto scene = restoreTrashItem(app.services(), project, "trash-1");
  ASSERT_TRUE(scene) << scene.error().message;
  EXPECT_EQ(readText(dir / "manuscript/scenes/s.md"), "scene");
}

TEST_F(TrashTest, RestoreFailuresKeepTheEntry) {
  auto unknown = restoreTrashItem(app.services(), project, "trash-9");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message, "that item is no longer in the trash");

  writeText(dir / "manuscript/c.md", "# C\n");
  ASSERT_TRUE(deleteChapter(app.services(), project, "c.md"));
  ASSERT_TRUE(deleteItem(app.services(), project, "pin", "Pin", "{}"));
  // Removed behind the index's back, so that both entries point at nothing: one of a document and
  // one of a board item, which are restored in different ways.
  fs::remove(items() / "trash-1-c.md");
  fs::remove(items() / "trash-2.json");

  // An entry whose stored file went missing says so, and stays to be discarded.
  auto document = restoreTrashItem(app.services(), project, "trash-1");
  ASSERT_FALSE(document);
  EXPECT_EQ(document.error().message,
            "the trashed copy of “C” is missing from the trash folder, so it can’t be restored. "
            "Discard it to take it off the list");
  auto item = restoreTrashItem(app.services(), project, "trash-2");
  ASSERT_FALSE(item);
  EXPECT_THAT(item.error().message, testing::StartsWith("the trashed copy of “Pin” is missing"));
  // A failed restore must not drop the entry; otherwise the user would never learn what was lost.
  EXPECT_THAT(listedIds(), testing::ElementsAre("trash-2", "trash-1"));
}

TEST_F(TrashTest, DiscardingRemovesOneEntryAndAnUnknownIdChangesNothing) {
  ASSERT_TRUE(deleteItem(app.services(), project, "note", "a", "A"));
  ASSERT_TRUE(deleteItem(app.services(), project, "note", "b", "B"));
  std::string before = readText(index());
  // An id that is not in the index counts as already discarded: the call succeeds and the index
  // stays the same byte for byte.
  ASSERT_TRUE(discardTrashItem(app.services(), project, "trash-9"));
  EXPECT_EQ(readText(index()), before);

  ASSERT_TRUE(discardTrashItem(app.services(), project, "trash-1"));
  EXPECT_FALSE(fs::exists(items() / "trash-1.json"));
  EXPECT_THAT(listedIds(), testing::ElementsAre("trash-2"));
}

TEST_F(TrashTest, EmptyingKeepsFilesTheIndexDoesNotName) {
  writeText(dir / "manuscript/c.md", "# C\n");
  ASSERT_TRUE(deleteChapter(app.services(), project, "c.md"));
  ASSERT_TRUE(deleteItem(app.services(), project, "note", "n", "{}"));
  // Has no entry in the index at the time of emptying, and only files named by entries may be
  // deleted.
  writeText(items() / "found-by-hand.md", "keep me");

  ASSERT_TRUE(emptyTrash(app.services(), project));
  EXPECT_FALSE(fs::exists(items() / "trash-1-c.md"));
  EXPECT_FALSE(fs::exists(items() / "trash-2.json"));
  EXPECT_EQ(readText(items() / "found-by-hand.md"), "keep me");
  // Not named by the index, it is listed again.
  auto listed = listTrash(app.services(), project).value();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].stored, "found-by-hand.md");

  // Emptying a project that never had a trash succeeds too.
  TempDir fresh;
  EXPECT_TRUE(emptyTrash(app.services(), fresh.path().string()));
}

// FAT, exFAT and many shares have no hard links: the damaged index is then
// moved aside instead. The kernel refuses an ordinary account a hard link to
// another account's file it cannot write, which stands in for them.
TEST_F(TrashTest, ADamagedIndexIsMovedAsideWhereHardLinksAreRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to own the index";
  writeText(index(), "{");
  fs::create_directories(items());
  // Others may read the index but not write it, which is the condition for the hard link to be
  // refused while the damaged content can still be read.
  fs::permissions(index(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  test::openToOthers(dir.path());
  // Moving the index aside and creating a new one are changes to the folder, so the other user
  // needs write access here and in the items folder, whatever the modes of the index itself.
  fs::permissions(dir / ".trash", fs::perms::all);
  fs::permissions(items(), fs::perms::all);
  Status deleted;
  {
    // The block ends this user's life right after the deletion, so the checks below and the
    // removal of the folder run as root again.
    test::OrdinaryUser user;
    if (!user.ready()) GTEST_SKIP() << "cannot act as an ordinary user";
    deleted = deleteItem(app.services(), project, "note", "n", "new item");
  }
  ASSERT_TRUE(deleted) << deleted.error().message;
  std::vector<std::string> kept;
  for (const auto& entry : fs::directory_iterator(dir / ".trash")) {
    if (entry.path().filename().string().starts_with("index.json.damaged-")) {
      kept.push_back(readText(entry.path()));
    }
  }
  EXPECT_EQ(kept, std::vector<std::string>{"{"});
  EXPECT_EQ(listedIds(), std::vector<std::string>{"trash-1"});
}

// Damaged index: it counts as empty, but its file is kept aside before
// anything replaces it, and the stored files it named are never replaced.
TEST_F(TrashTest, ADamagedIndexIsKeptAsideAndItsStoredFilesSurvive) {
  // Cut off in the middle of an entry, as a broken write would leave it, so the text does not
  // parse.
  const std::string damaged = "{\"version\": 1, \"items\": [{\"id\": \"trash-1\", \"stored\": ";
  writeText(index(), damaged);
  writeText(items() / "trash-1-chapter-01.md", "# Earlier\n");
  writeText(items() / "trash-1.json", "earlier item");
  writeText(dir / "manuscript/chapter-01.md", "# Later\n");

  // With the index unreadable, both stored files count as files without an entry and are listed
  // all the same.
  auto strays = listTrash(app.services(), project).value();
  ASSERT_EQ(strays.size(), 2u);
  EXPECT_EQ(strays[0].stored, "trash-1.json");
  EXPECT_EQ(strays[1].stored, "trash-1-chapter-01.md");
  ASSERT_TRUE(deleteChapter(app.services(), project, "chapter-01.md"));
  ASSERT_TRUE(deleteItem(app.services(), project, "note", "n", "new item"));

  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(dir / ".trash")) {
    if (entry.path().filename().string().starts_with("index.json.damaged-")) {
      kept.push_back(entry.path());
    }
  }
  // Two deletions ran after the damage, yet there is one copy: the first write replaced the
  // damaged index with a good one, and nothing was left to keep aside after that.
  ASSERT_EQ(kept.size(), 1u);
  // No colons: FAT, exFAT and many shares refuse them in names.
  EXPECT_THAT(
      kept[0].filename().string(),
      testing::MatchesRegex("index\\.json\\.damaged-[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}-[0-9]{2}-"
                            "[0-9]{2}Z"));
  EXPECT_EQ(readText(kept[0]), damaged);

  // Numbering from an empty index would start at trash-1 and hit these very names, so their
  // content shows that neither was overwritten.
  EXPECT_EQ(readText(items() / "trash-1-chapter-01.md"), "# Earlier\n");
  EXPECT_EQ(readText(items() / "trash-1.json"), "earlier item");
  auto listed = listTrash(app.services(), project).value();
  ASSERT_EQ(listed.size(), 4u);
  // The two files found earlier hold numbers 1 and 2, so the chapter became trash-3 and the note
  // trash-4, which stands first.
  EXPECT_EQ(listed[1].id, "trash-3");
  EXPECT_EQ(readText(items() / listed[1].stored), "# Later\n");
  EXPECT_EQ(readText(items() / listed[0].stored), "new item");
}

// A deletion cut short between its move and its index write leaves a stored
// file without an entry: the next listing takes it in, so it can be put back.
TEST_F(TrashTest, StoredFilesWithoutAnEntryAreListedAgainAndGoBack) {
  ASSERT_TRUE(deleteItem(app.services(), project, "note", "Indexed", "{}"));
  writeText(items() / "trash-4-chapter-03.md", "# The Ford\n\nThey crossed.\n");
  writeText(items() / "notes.TXT", "First line\n");
  writeText(items() / "trash-2-character-01.json", R"({"name": "Ann"})");
  writeText(items() / "trash-9.json", "a board item");
  // A temporary file, a symbolic link and a folder follow, none of which may be taken in: they are
  // missing from the expected list although two of them end in .md.
  writeText(items() / ".tmp-123", "half written");
  writeText(dir / "outside.md", "# Outside\n");
  fs::create_symlink(dir / "outside.md", items() / "link.md");
  fs::create_directories(items() / "folder.md");
  // Occupies the name that trash-9.json would get back, so its restore has to choose
  // "trash-9-restored.json".
  writeText(dir / "recovered/trash-9.json", "already there");

  struct Listed {
    std::string id, kind, filename, title, stored;
    bool operator==(const Listed&) const = default;
  };
  std::vector<Listed> listed;
  std::vector<TrashItem> entries = listTrash(app.services(), project).value();
  for (const TrashItem& item : entries) {
    listed.push_back({item.id, item.kind, item.filename, item.title, item.stored});
  }
  // New ids follow the order of the stored names, not the numbers inside them: after trash-1 come
  // notes.TXT as 2, trash-2-character-01.json as 3, trash-4-chapter-03.md as 4 and trash-9.json as
  // 5. Text files return as chapters with a title from their content, JSON files as "recovered". A
  // "trash-2-" prefix is cut from the file name, but trash-9.json has no hyphen after its number
  // and keeps its whole name.
  EXPECT_EQ(listed,
            (std::vector<Listed>{
                {"trash-5", "recovered", "trash-9.json", "Recovered item", "trash-9.json"},
                {"trash-4", "chapter", "chapter-03.md", "The Ford", "trash-4-chapter-03.md"},
                {"trash-3", "recovered", "character-01.json", "Recovered item",
                 "trash-2-character-01.json"},
                {"trash-2", "chapter", "notes.TXT", "First line", "notes.TXT"},
                {"trash-1", "note", "", "Indexed", "trash-1.json"},
            }));
  EXPECT_EQ(listedIds().size(), 5u);  // taken in once

  // Chapters go back to the manuscript folder, recovered files to a folder of their own, since
  // their stored names do not settle which kind they were.
  const std::pair<const char*, fs::path> restored[] = {
      {"trash-4", dir / "manuscript/chapter-03.md"},
      {"trash-5", dir / "recovered/trash-9-restored.json"},
      {"trash-3", dir / "recovered/character-01.json"},
  };
  for (const auto& [id, place] : restored) {
    auto back = restoreTrashItem(app.services(), project, id);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(back->filename, place.filename().string());
    EXPECT_TRUE(fs::exists(place)) << place;
  }
  EXPECT_EQ(readText(dir / "recovered/trash-9.json"), "already there");
  EXPECT_EQ(readText(items() / ".tmp-123"), "half written");
  EXPECT_EQ(readText(dir / "outside.md"), "# Outside\n");
  EXPECT_THAT(listedIds(), testing::ElementsAre("trash-2", "trash-1"));
}

// A trash folder full of strays is taken in a share at a time.
TEST_F(TrashTest, AListingTakesInABoundedShareOfStrays) {
  fs::create_directories(items());
  // The bound is inclusive, so there is one file more than a single listing takes in.
  for (std::size_t n = 0; n <= kStraysPerListing; ++n) {
    writeText(items() / ("stray-" + std::to_string(n) + ".json"), "");
  }
  // The calls differ although they look alike: the first takes in a full share, and the second
  // adds the one file left over.
  EXPECT_EQ(listedIds().size(), kStraysPerListing);
  EXPECT_EQ(listedIds().size(), kStraysPerListing + 1);
}

TEST_F(TrashTest, EmptyingADamagedIndexKeepsItToo) {
  // Valid JSON, but an array where an object is expected, so it counts as damaged just like text
  // that does not parse.
  writeText(index(), "[]");
  writeText(dir / ".trash/index.json.damaged-2020-01-01T00:00:00Z", "older");
  ASSERT_TRUE(emptyTrash(app.services(), project));
  EXPECT_EQ(readText(index()), "{\n  \"version\": 1,\n  \"items\": []\n}\n");
  int kept = 0;
  for (const auto& entry : fs::directory_iterator(dir / ".trash")) {
    // Found by content, because the name of the new copy holds the time at which it was made.
    if (readText(entry.path()) == "[]") ++kept;
  }
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(readText(dir / ".trash/index.json.damaged-2020-01-01T00:00:00Z"), "older");
}

// The index travels with the project folder; its names must not reach
// outside the trash.
TEST_F(TrashTest, StoredNamesThatLeaveTheTrashAreRefused) {
  writeText(dir / "outside.md", "precious");
  // Three ways out of the folder: the stored name of a document, the stored name of a board item,
  // and the file name a document would be restored under.
  writeText(index(), R"({"version": 1, "items": [
    {"id": "trash-1", "kind": "chapter", "filename": "c.md", "stored": "../../outside.md"},
    {"id": "trash-2", "kind": "note", "stored": "../../outside.md"},
    {"id": "trash-3", "kind": "chapter", "filename": "../escape.md", "stored": "x.md"}]})");
  // Gives trash-3 a stored file that exists, so its restore can fail only because of the file
  // name.
  writeText(items() / "x.md", "x");

  auto document = restoreTrashItem(app.services(), project, "trash-1");
  ASSERT_FALSE(document);
  EXPECT_EQ(document.error().message, "invalid filename: \"../../outside.md\"");
  auto item = restoreTrashItem(app.services(), project, "trash-2");
  ASSERT_FALSE(item);
  EXPECT_EQ(item.error().message,
            "could not read the trashed item: invalid filename: \"../../outside.md\"");
  auto escape = restoreTrashItem(app.services(), project, "trash-3");
  ASSERT_FALSE(escape);
  EXPECT_EQ(escape.error().message, "invalid filename: \"../escape.md\"");

  // Discarding and emptying delete files by stored name, so they could do the most harm here. Both
  // succeed, and the file outside is still there.
  ASSERT_TRUE(discardTrashItem(app.services(), project, "trash-1"));
  ASSERT_TRUE(emptyTrash(app.services(), project));
  EXPECT_EQ(readText(dir / "outside.md"), "precious");
}

// A board item whose index write fails stays in the trash whole instead of
// being removed before the interface has it back.
TEST_F(TrashTest, ABoardItemIsKeptWhenItsRestoreCannotWriteTheIndex) {
  ASSERT_TRUE(deleteItem(app.services(), project, "note", "n", "the payload"));
  std::string before = readText(index());

  // Writing past the size limit raises this signal, which ends the process by default. Ignored, it
  // lets the write fail with an error that the trash code can handle.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit tiny = saved;
  // Four bytes are too few for an index, so its write must fail. Only the soft limit is lowered,
  // because an ordinary process could not raise the hard one again.
  tiny.rlim_cur = 4;
  setrlimit(RLIMIT_FSIZE, &tiny);
  auto restored = restoreTrashItem(app.services(), project, "trash-1");
  // Comes before the checks: a failing ASSERT returns at once and would leave the limit in force
  // for later tests and for the test program's own output files.
  setrlimit(RLIMIT_FSIZE, &saved);

  ASSERT_FALSE(restored);
  EXPECT_EQ(readText(items() / "trash-1.json"), "the payload");
  EXPECT_EQ(readText(index()), before);
}

TEST_F(TrashTest, SimultaneousDeletionsAllReachTheIndex) {
  constexpr int kCalls = 64;
  // Length and number differ for each call, and the last byte is not valid UTF-8, so contents that
  // were swapped, cut or re-encoded do not compare equal.
  auto payload = [](int i) {
    return "{\"note\": " + std::to_string(i) + ", \"pad\": \"" + std::string(i * 37, 'x') +
           "\"}\n\xFE";
  };
  std::vector<std::thread> threads;
  // Sized before the threads start, so each one writes its own slot without a lock and the vector
  // never moves.
  std::vector<Status> results(kCalls);
  for (int i = 0; i < kCalls; ++i) {
    threads.emplace_back([&, i] {
      results[i] =
          deleteItem(app.services(), project, "note", "note " + std::to_string(i), payload(i));
    });
  }
  for (std::thread& t : threads) t.join();
  for (const Status& s : results) ASSERT_TRUE(s) << s.error().message;

  auto listed = listTrash(app.services(), project).value();
  ASSERT_EQ(listed.size(), static_cast<std::size_t>(kCalls));
  std::set<std::string> ids, titles;
  for (const TrashItem& item : listed) {
    ids.insert(item.id);
    titles.insert(item.title);
    // Skips the five characters of "note ", so "note 17" gives 17 and the stored file is compared
    // with payload(17).
    int i = std::stoi(item.title.substr(5));
    EXPECT_EQ(readText(items() / item.stored), payload(i)) << item.id;
  }
  // A number handed out twice would make this set smaller than the list, and an entry lost between
  // two writers would already have failed the size check above.
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kCalls));
  EXPECT_EQ(titles.size(), static_cast<std::size_t>(kCalls));
}

}  // namespace
}  // namespace oak
