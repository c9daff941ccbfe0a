#include "app/operation_table.h"

#include <gtest/gtest.h>

#include "store/project.h"
#include "support/project_fixture.h"

namespace oak {
namespace {

using test::readText;

class OperationTableTest : public test::ProjectTest {
 protected:
  OperationTableTest() : table(app) {}
  CallOutcome call(const std::string& name, Json args) { return table.call(name, args); }
  OperationTable table;
};

TEST_F(OperationTableTest, ProjectMetaWithoutFocusIsSavedWithTheDefaults) {
  CallOutcome out = call("SaveProjectMeta", {path, {{"name", "Ash"}, {"wordCountGoal", 1000}}});
  ASSERT_EQ(out.status, CallStatus::ok) << out.error;
  EXPECT_EQ(out.result["name"], "Ash");
  EXPECT_EQ(out.result["focus"], Json(FocusSettings{}));
  EXPECT_EQ(out.result["manuscriptFormat"], "md");
  EXPECT_EQ(readProjectMeta(book).value().focus, FocusSettings{});
  EXPECT_NE(readText(file("project.json")).find("\"focus\": {"), std::string::npos);
}

TEST_F(OperationTableTest, PartialFocusKeepsTheOtherDefaults) {
  CallOutcome out =
      call("SaveProjectMeta", {path, {{"focus", {{"typewriter", false}}}, {"unknown", 1}}});
  ASSERT_EQ(out.status, CallStatus::ok) << out.error;
  FocusSettings want;
  want.typewriter = false;
  EXPECT_EQ(out.result["focus"], Json(want));
  EXPECT_EQ(readProjectMeta(book).value().focus, want);
}

TEST_F(OperationTableTest, ArgumentsThatDoNotFitAreRefusedBeforeRunning) {
  const std::string before = readText(file("project.json"));
  const std::pair<const char*, Json> cases[] = {
      {"SaveProjectMeta", Json::array({path})},
      {"SaveProjectMeta", Json::array({path, {{"wordCountGoal", "many"}}})},
      {"SaveProjectMeta", Json::array({path, {{"focus", {{"dimTitle", 1}}}}})},
      {"SaveProjectMeta", Json::array({path, "meta"})},
      {"WriteChapter", Json::array({path, 7, "x"})},
      {"SetManuscriptOrder", Json::array({path, "chapter", "a.md"})},
      {"SetManuscriptOrder", Json::array({path, "chapter", {"a.md", 2}})},
      {"SetParts", Json::array({path, {{{"id", 1}}}})},
      {"ListChapters", Json::array({path, "extra"})},
      {"ListChapters", Json::object({{"path", path}})},
  };
  for (const auto& [name, args] : cases) {
    SCOPED_TRACE(args.dump());
    CallOutcome out = call(name, args);
    EXPECT_EQ(out.status, CallStatus::badArguments) << out.error;
    EXPECT_FALSE(out.error.empty());
  }
  EXPECT_EQ(readText(file("project.json")), before);
  EXPECT_FALSE(std::filesystem::exists(file("manuscript/order.json")));
}

TEST_F(OperationTableTest, EmptyListsAreArraysNeverNull) {
  std::filesystem::remove_all(file("manuscript"));
  std::filesystem::remove_all(file("characters"));
  std::filesystem::remove_all(file("worldbuilding"));
  for (const char* name :
       {"ListChapters", "ListScenes", "ListParts", "ListCharacters", "ListCodexEntries"}) {
    CallOutcome out = call(name, {path});
    ASSERT_EQ(out.status, CallStatus::ok) << name << ": " << out.error;
    EXPECT_EQ(out.result, Json::array()) << name;
  }
}

TEST_F(OperationTableTest, ResultsAndFailuresTravelAsJson) {
  CallOutcome listed = call("ListChapters", {path});
  EXPECT_EQ(
      listed.result,
      Json::parse(R"([{"filename": "chapter-01.md", "title": "Chapter 1", "wordCount": 0}])"));
  CallOutcome written = call("WriteChapter", {path, "a.md", "x"});
  EXPECT_EQ(written.status, CallStatus::ok);
  EXPECT_TRUE(written.result.is_null());
  CallOutcome cancelled = call("CreateProject", {"Book"});
  EXPECT_EQ(cancelled.status, CallStatus::ok);
  EXPECT_TRUE(cancelled.result.is_null());
  CallOutcome refused = call("ReadChapter", {path, "../x"});
  EXPECT_EQ(refused.status, CallStatus::failed);
  EXPECT_EQ(refused.error, "invalid filename: \"../x\"");
  CallOutcome loaded = call("LoadProject", {path});
  ASSERT_EQ(loaded.status, CallStatus::ok) << loaded.error;
  EXPECT_EQ(loaded.result["path"], path);
  EXPECT_EQ(loaded.result["meta"]["name"], "Book");
}

}  // namespace
}  // namespace oak
