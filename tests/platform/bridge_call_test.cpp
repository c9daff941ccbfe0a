/*
 * Pins down both directions of the bridge between the page and the program. parseBridgeCall yields
 * nothing for a message without a numeric id, since no answer could be addressed; otherwise it
 * yields a call whose problem is empty or says why it can't run. settleScript and progressScript
 * build the JavaScript that carries the outcome or the progress back under the same id. The tests
 * compare those scripts character by character, so even a change of spacing or key order fails
 * here.
 */
#include "platform/bridge_call.h"

#include <gtest/gtest.h>

#include <utility>

namespace oak {
namespace {

TEST(BridgeCall, ReadsWhatThePagePosts) {
  struct Case {
    const char* name;
    const char* message;
    bool answerable;
    const char* op;
    const char* args;
    const char* problem;
  };
  const Case cases[] = {
      {"full call", R"({"id": 7, "op": "ListChapters", "args": ["/p"]})", true, "ListChapters",
       R"(["/p"])", ""},
      {"no args", R"({"id": 1, "op": "SupportURL"})", true, "SupportURL", "[]", ""},
      {"args passed on as sent", R"({"id": 2, "op": "Tip", "args": "x"})", true, "Tip", R"("x")",
       ""},
      {"no op", R"({"id": 3})", true, "", "[]", "the call names no operation"},
      {"op not a text", R"({"id": 4, "op": 5})", true, "", "[]", "the call names no operation"},
      {"empty op", R"({"id": 5, "op": ""})", true, "", "[]", "the call names no operation"},
      {"not JSON", "ListChapters", false, "", "", ""},
      {"no id", R"({"op": "SupportURL"})", false, "", "", ""},
      {"id not a number", R"({"id": "1", "op": "SupportURL"})", false, "", "", ""},
      {"not an object", "[1]", false, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<BridgeCall> call = parseBridgeCall(c.message);
    ASSERT_EQ(call.has_value(), c.answerable);
    // A message that can't be answered ends here: its args column is empty, which is no JSON for
    // the parse below.
    if (!call) continue;
    EXPECT_EQ(call->op, c.op);
    EXPECT_EQ(call->args, Json::parse(c.args));
    EXPECT_EQ(call->problem, c.problem);
  }
}

// The page's promise for a call must settle, or the autosave queue behind
// it waits forever: a message with an id is answered even when it is odd.
TEST(BridgeCall, AMessageWithAnIdIsAlwaysAnswered) {
  auto lone = parseBridgeCall(R"({"id":9,"op":"WriteChapter","args":["/b","c.md","half \ud800"]})");
  ASSERT_TRUE(lone);
  EXPECT_EQ(lone->problem, "");
  EXPECT_EQ(lone->args[2], "half \xEF\xBF\xBD");

  auto badBytes = parseBridgeCall("{\"id\":10,\"op\":\"Tip\",\"args\":[\"a\xff\"]}");
  ASSERT_TRUE(badBytes);
  EXPECT_EQ(badBytes->args[0], "a\xEF\xBF\xBD");

  // The message stops inside args, yet the id before the break is recovered, so the failure can be
  // reported under 11.
  auto broken = parseBridgeCall(R"({"id":11,"op":"WriteChapter","args":["/b", )");
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->id, 11);
  EXPECT_TRUE(broken->problem.starts_with("the call could not be read: ")) << broken->problem;

  // Copying arguments nested this deep once overflowed the stack.
  const std::size_t depth = 100000;
  auto deep = parseBridgeCall(R"({"id":12,"op":"Tip","args":)" + std::string(depth, '[') +
                              std::string(depth, ']') + "}");
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->id, 12);
  EXPECT_EQ(deep->problem, "the call could not be read: nested more than 512 levels deep");
}

TEST(BridgeCall, SettlesWithTheOutcome) {
  EXPECT_EQ(settleScript(7, CallOutcome{CallStatus::ok, Json::array(), ""}),
            "window.__oakscribe.settle(7, true, []);");
  EXPECT_EQ(settleScript(8, CallOutcome{CallStatus::ok, nullptr, ""}),
            "window.__oakscribe.settle(8, true, null);");
  // The error travels as a JavaScript string literal. Its line feed must be escaped: a bare one
  // would make the script a syntax error, and the promise would stay open.
  EXPECT_EQ(settleScript(9, CallOutcome{CallStatus::failed, nullptr, "no \"x\"\nhere"}),
            R"(window.__oakscribe.settle(9, false, "no \"x\"\nhere");)");
  EXPECT_EQ(settleScript(10, CallOutcome{CallStatus::unknownOperation, nullptr, "unknown"}),
            R"(window.__oakscribe.settle(10, false, "unknown");)");
}

TEST(BridgeCall, AWatchedCallHearsItsProgressByItsId) {
  // Only the JSON value true asks for progress; a missing watch and the number 1 both leave it
  // off.
  const std::pair<const char*, bool> cases[] = {
      {R"({"id": 3, "op": "SetManuscriptFormat", "args": ["/b", "md"], "watch": true})", true},
      {R"({"id": 4, "op": "SetManuscriptFormat", "args": ["/b", "md"]})", false},
      {R"({"id": 5, "op": "SetManuscriptFormat", "args": ["/b", "md"], "watch": 1})", false},
  };
  for (const auto& [message, watched] : cases) {
    auto call = parseBridgeCall(message);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->watch, watched) << message;
  }
  const ProgressReport report{2, 40, "chapter \"2\".txt"};
  EXPECT_EQ(
      progressScript(3, report),
      R"(window.__oakscribe.progress(3, {"done":2,"total":40,"label":"chapter \"2\".txt"});)");
}

TEST(BridgeCall, InvalidUtf8ReachesThePageAsReplacementCharacter) {
  // The space ends the hex escape; without it the e of "end" would be read as another digit.
  std::string text = "ok \xff end";
  EXPECT_EQ(settleScript(1, true, Json(text)),
            "window.__oakscribe.settle(1, true, \"ok \xEF\xBF\xBD end\");");
}

}  // namespace
}  // namespace oak
