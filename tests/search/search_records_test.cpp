/*
 * Checks how the files of a book are turned into search records, each with a section, a focus
 * target, a kind, a title and labelled fields. The builders take file contents as text, so no
 * project on disk is needed. Outlines go through readOutlines first and are then combined with a
 * list of titles, which names the nodes that refer to a file. Missing titles get a substitute, and
 * damaged input has to give empty lists or bare records and no error.
 */
#include "search/search_records.h"

#include <gtest/gtest.h>

#include "documents/board_item_cap.h"

namespace oak {
namespace {

// A record in a few words: section, focus target, kind, title and its
// fields as "label=text".
std::vector<std::string> shown(const SearchRecord& record) {
  std::vector<std::string> out = {record.section, record.focusTarget, record.kind, record.title};
  for (const SearchField& field : record.fields) out.push_back(field.label + "=" + field.text);
  return out;
}

std::vector<std::vector<std::string>> shown(const std::vector<SearchRecord>& records) {
  std::vector<std::vector<std::string>> out;
  for (const SearchRecord& record : records) out.push_back(shown(record));
  return out;
}

TEST(SearchRecords, EachFileGivesItsRecordsWithBlankFieldsLeftOut) {
  std::vector<SearchRecord> records = {
      documentRecord({"chapter", "chapter-01.md", "#  Storm \n\nThe body."}, "md"),
      documentRecord({"scene", "scene-01.md", "no heading"}, "md"),
  };
  // These titles reach only the outline records. The node for scene-01.md takes "Scene Listed"
  // from here; gone.md has no entry and becomes "Untitled".
  const ListedTitles titles = {{"chapter-01.md", "Listed"}, {"scene-01.md", "Scene Listed"}};
  for (SearchRecord& record : outlineRecords(readOutlines(R"({"outlines": [{"id": "o1",
      "name": "Main Plot", "nodes": [
        {"id": "p1", "kind": "point", "title": "Point", "tagLabel": "red"},
        {"id": "c1", "kind": "scene", "file": "scene-01.md"},
        {"id": "c2", "kind": "chapter", "file": "gone.md"}],
      "groups": [{"id": "g1", "label": "", "note": "arc note", "members": [7, "c1"]}]}]})"),
                                             titles)) {
    records.push_back(std::move(record));
  }
  // The name is trimmed for the title but kept as written in the field. An attribute with a blank
  // label is called "attribute", one with an empty value is left out, and so is one without an id.
  records.push_back(characterRecord("character-01.json", R"({"name": " Ada ", "attrs": [
      {"id": "a", "label": " ", "value": "tall"}, {"id": "b", "label": "Eyes", "value": ""},
      {"label": "no id", "value": "dropped"}],
      "arc": [{"id": "x", "text": "one"}, {"id": "y", "text": "two"}]})"));
  records.push_back(characterRecord("character-02.json", "{broken"));
  records.push_back(
      codexRecord("entry-01.json", R"({"title": "", "category": "Magic", "body": "Runes"})"));
  // The second map is the number 3 and still gives a record, named "Map 2" from its place counted
  // from 1.
  for (SearchRecord& record : atlasRecords(R"({"maps": [{"id": "m", "name": "North",
      "pins": [{"id": "p", "label": "Oak"}, {"id": "q", "label": ""}, {"id": "r", "label": "Ash"}],
      "regions": [{"id": "t", "label": "Vale"}]}, 3]})")) {
    records.push_back(std::move(record));
  }
  const std::string longLine(70, 'w');
  for (SearchRecord& record : noteRecords(R"({"notes": [{"id": "n1", "text": "\n  \n  )" +
                                          longLine + R"(  \nmore"}, {"id": "n2", "text": ""}]})")) {
    records.push_back(std::move(record));
  }

  // The arc's focus target is "c1" because the member 7 before it is not a string.
  const std::vector<std::vector<std::string>> expected = {
      {"manuscript", "chapter:chapter-01.md", "Chapter", "Storm", "title=Storm", "text=The body."},
      {"manuscript", "scene:scene-01.md", "Scene", "scene-01", "text=no heading"},
      {"outline", "p1", "Story point", "Point", "title=Point", "tag=red"},
      {"outline", "c1", "Scene", "Scene Listed"},
      {"outline", "c2", "Chapter", "Untitled"},
      {"outline", "c1", "Plot arc", "Untitled arc", "note=arc note"},
      {"characters", "character-01.json", "Character", "Ada", "name= Ada ", "attribute=tall",
       "arc=one · two"},
      {"characters", "character-02.json", "Character", "character-02"},
      {"worldbuilding", "codex:entry-01.json", "Codex", "entry-01", "category=Magic", "text=Runes"},
      {"worldbuilding", "atlas", "Map", "North", "name=North", "places=Oak, Ash",
       "territories=Vale"},
      {"worldbuilding", "atlas", "Map", "Map 2", "name=Map 2"},
      {"noteboard", "n1", "Note", std::string(60, 'w'), "text=\n  \n  " + longLine + "  \nmore"},
      {"noteboard", "n2", "Note", "Empty note"},
  };
  EXPECT_EQ(shown(records), expected);
}

TEST(SearchRecords, AChapterWithoutATitleTakesItsListedTitle) {
  // The listed title reads the file by its extension; the record by the book's format.
  EXPECT_EQ(listedTitle("chapter-01.md", "no heading"), "chapter-01");
  EXPECT_EQ(listedTitle("chapter-01.txt", "First line\n\nBody"), "First line");
  EXPECT_EQ(documentRecord({"chapter", "c.txt", "Title line\n\nBody"}, "txt").title, "Title line");
  // Read as Markdown, the text has no heading, so there is no title field and the whole text is
  // the body. The title is then the listed one, which goes by .txt and takes the first line.
  EXPECT_EQ(shown(documentRecord({"chapter", "c.txt", "Title line\n\nBody"}, "md")),
            (std::vector<std::string>{"manuscript", "chapter:c.txt", "Chapter", "Title line",
                                      "text=Title line\n\nBody"}));
}

TEST(SearchRecords, OutlineKindsNameTheirOutlineWhenThereAreSeveral) {
  // The second outline has no name and is called by its position. The group has no members, hence
  // its empty focus target.
  const auto outlines = readOutlines(R"({"outlines": [
      {"id": "o1", "name": "Outline 1", "groups": [{"id": "g", "label": "A", "members": []}]},
      {"id": "o2", "nodes": [{"id": "p", "title": "Storm"}]}]})");
  std::vector<std::vector<std::string>> kinds;
  for (const SearchRecord& record : outlineRecords(outlines, {})) {
    kinds.push_back({record.kind, record.focusTarget});
  }
  EXPECT_EQ(kinds, (std::vector<std::vector<std::string>>{{"Outline 1 · Plot arc", ""},
                                                          {"Outline 2 · Story point", "p"}}));
  // The older form: one outline at the top level.
  EXPECT_EQ(
      outlineRecords(readOutlines(R"({"nodes": [{"id": "p", "title": "Storm"}]})"), {}).at(0).kind,
      "Story point");
}

TEST(SearchRecords, NoteTitlesAreTheirFirstLineThatIsNotBlank) {
  // After 59 letters a tree of two units would make 61, so the cut falls before it; after 58 it
  // fits exactly and only "b" goes.
  const std::pair<std::string, std::string> cases[] = {
      {"", "Empty note"},
      {"  \n\t\n", "Empty note"},
      {"  first  \nsecond", "first"},
      // 60 characters as the interface counts them: a character beyond the
      // basic plane counts twice and is never cut in half.
      {std::string(59, 'a') + "\xF0\x9F\x8C\xB2" + "b", std::string(59, 'a')},
      {std::string(58, 'a') + "\xF0\x9F\x8C\xB2" + "b", std::string(58, 'a') + "\xF0\x9F\x8C\xB2"},
      {std::string(70, 'e') + "\xCC\x81", std::string(60, 'e')},
  };
  for (const auto& [text, title] : cases) EXPECT_EQ(noteTitle(text), title) << text;
}

TEST(SearchRecords, DamagedFilesGiveEmptyContentNeverAnError) {
  // Some of these are not JSON, others are JSON of the wrong shape or with wrong types under the
  // right keys. The last opens 100000 nested arrays, on which a parser that recurses for each
  // level could run out of stack.
  const std::string damaged[] = {"",
                                 "{broken",
                                 "[1, 2]",
                                 "null",
                                 "\"text\"",
                                 "\xff\xfe",
                                 R"({"notes": 5, "maps": {}, "outlines": "x", "name": 7})",
                                 std::string(100000, '[')};
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_TRUE(noteRecords(text).empty());
    EXPECT_TRUE(atlasRecords(text).empty());
    EXPECT_TRUE(outlineRecords(readOutlines(text), {}).empty());
    // A character or codex file stands for one record, so a record remains, titled by the filename
    // and without fields.
    EXPECT_EQ(shown(characterRecord("ada.json", text)),
              (std::vector<std::string>{"characters", "ada.json", "Character", "ada"}));
    EXPECT_EQ(shown(codexRecord("rune.json", text)),
              (std::vector<std::string>{"worldbuilding", "codex:rune.json", "Codex", "rune"}));
  }
}

TEST(SearchRecords, ABoardIsReadUpToTheItemCap) {
  std::string notes = R"({"notes": [)";
  for (std::size_t i = 0; i < boardItemCap + 5; ++i) {
    notes +=
        (i ? "," : "") + std::string(R"({"id": "n)") + std::to_string(i) + R"(", "text": "x"})";
  }
  notes += "]}";
  // Five notes more than the cap are given; the surplus is dropped and the rest is still read.
  EXPECT_EQ(noteRecords(notes).size(), boardItemCap);
}

}  // namespace
}  // namespace oak
