/*
 * Holds the C++ JSON encoders to a shape table shared with the interface. One sample of each
 * record is encoded once and kept, and the tests compare the samples with the table by record
 * name, key order and value type. A further test encodes a bare ProjectMeta to see which keys
 * disappear. A new record therefore needs both a table entry and a sample here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "compile/compile_book.h"
#include "core/records.h"
#include "search/book_replace.h"
#include "search/book_search.h"

namespace oak {
namespace {

// The same table the interface's records.ts is tested against: each record's
// JSON keys in order and the type of each value.
const Json& sharedShapes() {
  static const Json shapes = [] {
    std::ifstream in(std::string(OAKSCRIBE_TEST_CASES) + "/records.json");
    return Json::parse(in)["records"];
  }();
  return shapes;
}

// One encoded value of each record, with every optional key present.
const std::map<std::string, Json>& encodedRecords() {
  // Optional and list fields are filled in first, because an absent key would break the key
  // comparison and an empty list would leave its element type unchecked. Records nested in others
  // are cut out of the encoding of the record around them.
  static const std::map<std::string, Json> records = [] {
    ProjectMeta meta;
    meta.focus = FocusSettings{};
    PreviewDocument previewed;
    previewed.matches = {PreviewMatch{}};
    const Json preview = ReplacePreview{{previewed}, 1};
    ReplaceChoice choice;
    choice.skip = {0};
    return std::map<std::string, Json>{
        {"FocusSettings", Json(FocusSettings{})},
        {"ProjectMeta", Json(meta)},
        {"Project", Json(Project{"/books/a", meta})},
        {"ChapterInfo", Json(ChapterInfo{})},
        {"ManuscriptPart", Json(ManuscriptPart{})},
        {"TrashItem", Json(TrashItem{})},
        {"RestoreResult", Json(RestoreResult{})},
        {"GitState", Json(GitState{})},
        {"GitCommitInfo", Json(GitCommitInfo{})},
        {"GitHubAccount", Json(GitHubAccount{})},
        {"GitHubLogin", Json(GitHubLogin{})},
        {"GitHubRepo", Json(GitHubRepo{})},
        {"TipProduct", Json(TipProduct{})},
        {"IndexCounts", Json(IndexCounts{})},
        {"Snippet", Json(SearchHit{})["snippet"]},
        {"SearchHit", Json(SearchHit{})},
        {"SearchResults", Json(SearchResults{{SearchHit{}}, 0, 0})},
        {"DocumentRef", Json(DocumentRef{})},
        {"ReplacePreviewMatch", preview["documents"][0]["matches"][0]},
        {"ReplacePreviewDocument", preview["documents"][0]},
        {"ReplacePreview", preview},
        {"ReplaceChoice", Json(choice)},
        {"ReplaceOutcome", Json(ReplaceOutcome{.changed = {DocumentRef{}}})},
        {"UndoReplaceOutcome", Json(UndoOutcome{.changed = {DocumentRef{}}})},
        {"CompileSettings", Json(compile::CompileSettings{})},
        {"CompileContact",
         Json(compile::Contact{
             .realName = "", .addressLines = {"1 Lane"}, .email = "", .phone = ""})},
        {"CompileSetup", Json(compile::CompileSetup{})},
        {"CompileOutcome", Json(compile::CompileOutcome{})},
    };
  }();
  return records;
}

// Peels one "[]" per call, so "string[]" needs an array whose items each pass as "string". An
// empty array passes for whatever element type is named.
bool hasType(const Json& value, const std::string& type) {
  if (type.ends_with("[]")) {
    const std::string element = type.substr(0, type.size() - 2);
    return value.is_array() &&
           std::ranges::all_of(value, [&](const Json& item) { return hasType(item, element); });
  }
  if (type == "string") return value.is_string();
  if (type == "integer") return value.is_number_integer();
  if (type == "boolean") return value.is_boolean();
  return value.is_object();  // another record, checked by its own entry
}

// The mark comes off before hasType sees the name: "string[]?" becomes "string[]", which would
// otherwise not be recognised as a list.
std::string withoutMark(const std::string& type) {
  return type.ends_with('?') ? type.substr(0, type.size() - 1) : type;
}

TEST(RecordShapes, TheTableNamesEveryEncodedRecord) {
  std::vector<std::string> inTable;
  for (const auto& [name, shape] : sharedShapes().items()) inTable.push_back(name);
  std::vector<std::string> encoded;
  for (const auto& [name, json] : encodedRecords()) encoded.push_back(name);
  // The encoded names come out of a std::map already sorted, so only the table's names need
  // sorting before the two lists can be compared.
  std::ranges::sort(inTable);
  EXPECT_EQ(inTable, encoded);
}

TEST(RecordShapes, EncodersWriteTheTablesKeysInOrderWithTheirTypes) {
  for (const auto& [name, json] : encodedRecords()) {
    SCOPED_TRACE(name);
    const Json& shape = sharedShapes().at(name);
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    std::vector<std::string> expected;
    for (const auto& [key, type] : shape.items()) {
      expected.push_back(key);
      // Indexing a const Json with a missing key is undefined, hence the guard. A missing key
      // still fails the test through the list comparison below.
      if (json.contains(key)) {
        EXPECT_TRUE(hasType(json[key], withoutMark(type.get<std::string>())))
            << key << " is not " << type;
      }
    }
    EXPECT_EQ(keys, expected);
  }
}

TEST(RecordShapes, OnlyKeysMarkedOptionalAreLeftOut) {
  const Json bare = ProjectMeta{};
  for (const auto& [key, type] : sharedShapes().at("ProjectMeta").items()) {
    EXPECT_EQ(bare.contains(key), !type.get<std::string>().ends_with('?')) << key;
  }
}

}  // namespace
}  // namespace oak
