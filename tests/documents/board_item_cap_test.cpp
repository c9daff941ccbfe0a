/*
 * Checks that cutting a board's text at the item cap gives what a JSON table of cases expects, and
 * that the text made for the interface holds at most one item more than the cap.
 */
#include "documents/board_item_cap.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/records.h"

namespace oak {
namespace {

// The same table the interface's tests read, so both sides cut alike.
Json sharedCases() {
  std::ifstream in(std::string(OAKSCRIBE_TEST_CASES) + "/item_cap.json");
  return Json::parse(in);
}

TEST(BoardItemCap, CutsLikeTheSharedTable) {
  Json cases = sharedCases();
  EXPECT_EQ(cases["boardItemCap"].get<std::size_t>(), boardItemCap);
  for (const Json& c : cases["cut"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    std::string text = c["text"].get<std::string>();
    auto prefix = prefixWithinCap(text, c["cap"].get<std::size_t>());
    // No prefix means nothing was cut off, so value_or below compares the whole text.
    EXPECT_EQ(prefix.has_value(), c["partial"].get<bool>());
    EXPECT_EQ(prefix.value_or(text), c["cut"].get<std::string>());
  }
}

TEST(BoardItemCap, SendsTheInterfaceOneItemPastTheCap) {
  auto notes = [](std::size_t count) {
    std::string text = R"({"notes":[)";
    for (std::size_t i = 0; i < count; ++i) text += std::string(i ? "," : "") + R"({"id":"n"})";
    return text + "]}";
  };
  // At cap + 1 items the text passes unchanged; a million items are cut back to that same text,
  // closing brackets included.
  EXPECT_EQ(boardTextForInterface(notes(boardItemCap + 1)), notes(boardItemCap + 1));
  EXPECT_EQ(boardTextForInterface(notes(1'000'000)), notes(boardItemCap + 1));
}

}  // namespace
}  // namespace oak
