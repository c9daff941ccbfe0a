/*
 * Drives the operation table by operation name and JSON arguments, and checks the status, result
 * or error text that comes back. The table works on the services of the fixture's application, so
 * calls change files in a test project and the tests read those files back. The last test reads
 * the interface's TypeScript source as text, works out which kinds of argument each wrapper sends
 * and compares them with the table's signatures, so the two sides cannot drift apart unnoticed.
 */
#include "app/operation_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "store/project.h"
#include "support/project_fixture.h"

namespace oak {
namespace {

using test::readText;

class OperationTableTest : public test::ProjectTest {
 protected:
  // app comes from the base fixture, which is constructed first, so its services exist when the
  // table takes them.
  OperationTableTest() : table(app.services()) {}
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
  // Looking at the text shows that the defaults are on disk, which reading the meta back would not
  // prove by itself.
  EXPECT_NE(readText(file("project.json")).find("\"focus\": {"), std::string::npos);
}

TEST_F(OperationTableTest, PartialFocusKeepsTheOtherDefaults) {
  CallOutcome out =
      call("SaveProjectMeta", {path, {{"focus", {{"typewriter", false}}}, {"unknown", 1}}});
  // The unknown key does not make the call fail.
  ASSERT_EQ(out.status, CallStatus::ok) << out.error;
  FocusSettings want;
  want.typewriter = false;
  EXPECT_EQ(out.result["focus"], Json(want));
  EXPECT_EQ(readProjectMeta(book).value().focus, want);
}

TEST_F(OperationTableTest, ArgumentsThatDoNotFitAreRefusedBeforeRunning) {
  const std::string before = readText(file("project.json"));
  // The misfits sit at different depths: a missing or an extra argument, a wrong type for a whole
  // argument, for a field, for a nested field and for one list element (2 after "a.md"), and
  // arguments given by name in an object.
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
  // Refused means nothing was touched: a call that wrote first and complained afterwards would
  // show in one of these two files.
  EXPECT_EQ(readText(file("project.json")), before);
  EXPECT_FALSE(std::filesystem::exists(file("manuscript/order.json")));
}

TEST_F(OperationTableTest, EmptyListsAreArraysNeverNull) {
  // The folders are removed, not just emptied, so each listing has to take a missing folder for an
  // empty one.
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
  CallOutcome ordered = call("SetManuscriptOrder", {path, "chapter", Json::array({"a.md"})});
  EXPECT_EQ(ordered.status, CallStatus::ok);
  EXPECT_TRUE(ordered.result.is_null());
  CallOutcome written = call("WriteChapter", {path, "a.md", "x"});
  EXPECT_TRUE(written.result.is_string());
  EXPECT_NE(written.result, "");
  // A cancelled choice is no failure: the status stays ok and null stands for the project that was
  // not made.
  CallOutcome cancelled = call("CreateProject", {"Book"});
  EXPECT_EQ(cancelled.status, CallStatus::ok);
  EXPECT_TRUE(cancelled.result.is_null());
  CallOutcome refused = call("ReadChapter", {path, "../x"});
  // This operation ran and failed, so its own message comes back; badArguments is for calls that
  // never started.
  EXPECT_EQ(refused.status, CallStatus::failed);
  EXPECT_EQ(refused.error, "invalid filename: \"../x\"");
  CallOutcome loaded = call("LoadProject", {path});
  ASSERT_EQ(loaded.status, CallStatus::ok) << loaded.error;
  EXPECT_EQ(loaded.result["path"], path);
  EXPECT_EQ(loaded.result["meta"]["name"], "Book");
}

// api.ts holds one wrapper per operation, "Name: (param: type, ...) =>
// op<R>("Name", param, ...)": the parameters it sends, in order, read as the
// kinds the table decodes (a watched call sends them as a list, followed by
// its options).
std::string kindOfType(const std::string& type) {
  // The list suffix is tried first and the rest goes round again, so "string[]" gives "list of
  // text". A type that matches none of these tests counts as a record.
  if (type.ends_with("[]")) return "list of " + kindOfType(type.substr(0, type.size() - 2));
  if (type == "string" || type.starts_with('"')) return "text";  // or a union of texts
  if (type == "number") return "integer";
  if (type == "boolean") return "boolean";
  return "record";
}

// Cuts at commas, drops leading spaces and line feeds and skips blank items, so a trailing comma
// adds nothing. Brackets are not looked at, so a parameter's type must hold no comma of its own.
std::vector<std::string> splitList(const std::string& list) {
  std::vector<std::string> items;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');) {
    const auto first = item.find_first_not_of(" \n");
    if (first != std::string::npos) items.push_back(item.substr(first));
  }
  return items;
}

// Looks up each name the call sends among the declared parameters: "path: string, on: boolean =
// true" with ", path, on" gives "text" and "boolean".
ArgumentKinds kindsSent(const std::string& parameters, std::string sent) {
  std::map<std::string, std::string> types;
  for (const std::string& parameter : splitList(parameters)) {
    const std::size_t colon = parameter.find(": ");
    // Without a default, find gives npos; the length is then still far beyond the end, and substr
    // takes the rest.
    types[parameter.substr(0, colon)] =
        parameter.substr(colon + 2, parameter.find(" = ") - colon - 2);
  }
  if (const std::size_t list = sent.find('['); list != std::string::npos) {
    sent = sent.substr(list + 1, sent.find(']') - list - 1);
  }
  ArgumentKinds kinds;
  for (const std::string& name : splitList(sent)) {
    // An unknown name becomes a text that equals no kind, so the comparison fails and its message
    // shows the name.
    kinds.push_back(types.contains(name) ? kindOfType(types[name]) : "not a parameter: " + name);
  }
  return kinds;
}

std::map<std::string, ArgumentKinds> interfaceOperations() {
  std::ifstream file(OAKSCRIBE_TEST_CASES "/../../frontend/src/bridge/api.ts");
  const std::string api{std::istreambuf_iterator<char>(file), {}};
  std::map<std::string, ArgumentKinds> out;
  // "(parameters) =>", then the call: ("Name" and what it sends, up to ")".
  for (std::size_t arrow = api.find(") =>"); arrow != std::string::npos;
       arrow = api.find(") =>", arrow + 1)) {
    // The nearest "(" before the arrow opens the parameters, so a parameter list must contain no
    // parenthesis itself.
    const std::size_t parameters = api.rfind('(', arrow) + 1;
    const std::size_t name = api.find("(\"", arrow) + 2;
    const std::size_t nameEnd = api.find('"', name);
    const std::size_t callEnd = api.find(')', nameEnd);
    // emplace keeps the first entry under a name; a later arrow that leads to the same call
    // changes nothing.
    out.emplace(api.substr(name, nameEnd - name),
                kindsSent(api.substr(parameters, arrow - parameters),
                          api.substr(nameEnd + 1, callEnd - nameEnd - 1)));
  }
  return out;
}

// The map is sorted by name, so two lists compare equal whatever order the wrappers are written
// in.
std::vector<std::string> namesOf(const std::map<std::string, ArgumentKinds>& operations) {
  std::vector<std::string> names;
  for (const auto& [name, kinds] : operations) names.push_back(name);
  return names;
}

TEST_F(OperationTableTest, TheInterfaceNamesEveryOperationWithItsArgumentsInOrder) {
  const auto wrappers = interfaceOperations();
  const auto operations = table.signatures();
  // A source that cannot be opened reads as empty and gives no wrappers; the test stops here
  // instead of listing every operation as missing.
  ASSERT_FALSE(wrappers.empty());
  EXPECT_EQ(namesOf(wrappers), namesOf(operations));
  for (const auto& [name, kinds] : operations) {
    // A name missing on one side was reported by the comparison above, and at would throw for it.
    if (wrappers.contains(name)) {
      EXPECT_EQ(wrappers.at(name), kinds) << name;
    }
  }
}

}  // namespace
}  // namespace oak
