#include "core/json.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace oak {
namespace {

TEST(ParseJSON, DescribesASyntaxErrorWithoutTheLibraryTag) {
  auto parsed = parseJSON("{\"a\": }");
  ASSERT_FALSE(parsed);
  EXPECT_TRUE(parsed.error().message.starts_with("parse error at line 1, column 7"))
      << parsed.error().message;
  EXPECT_EQ(parseJSON("[1]").value(), Json::array({1}));
}

// Other tools write JSON too: a bad byte or a lone surrogate escape reads as
// U+FFFD and never costs the writer the whole file.
TEST(ParseJSON, ReadsOtherToolsTextLeniently) {
  const std::string fffd = "\xEF\xBF\xBD";
  const std::pair<std::string, std::string> cases[] = {
      {"\"plain\"", "plain"},
      {"\"a\xff"
       "b\"",
       "a" + fffd + "b"},
      {"\"a\xc3\x28\"", "a" + fffd + "("},
      {"\"\xe2\x82\"", fffd + fffd},
      {"\"\xed\xa0\x80\"", fffd + fffd + fffd},  // a surrogate written as UTF-8
      {"\"\xf4\x90\x80\x80\"", fffd + fffd + fffd + fffd},
      {"\"\\ud800 x\"", fffd + " x"},
      {"\"\\udc00\"", fffd},
      {"\"\\ud83d\\ude00\"", "\xF0\x9F\x98\x80"},
      {"\"\\\\ud800\"", "\\ud800"},  // an escaped backslash, not an escape
      {"\"\\ud800\\u0041\"", fffd + "A"},
      {"\"\xc3\xa9\"", "\xC3\xA9"},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    auto parsed = parseJSON(text);
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_EQ(parsed->get<std::string>(), value);
  }
  EXPECT_FALSE(parseJSON("{\"a\": }"));
}

std::string nestedArrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

std::string nestedObjects(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "{\"a\":";
  return text + "1" + std::string(depth, '}');
}

// Copying or writing a value recurses once per level: nesting a hundred
// thousand deep overflowed the stack. Brackets inside strings do not nest.
TEST(ParseJSON, RefusesNestingDeeperThanAnyBookFile) {
  const std::string tooDeep = "nested more than 512 levels deep";
  const std::pair<std::string, std::string> cases[] = {
      {nestedArrays(512), ""},
      {nestedArrays(513), tooDeep},
      {nestedObjects(512), ""},
      {nestedObjects(513), tooDeep},
      {"{\"zz\": " + nestedArrays(100000) + ", \"name\": \"Book\"}", tooDeep},
      {"[\"\\\"" + std::string(1000, '[') + "\"]", ""},  // an escaped quote ends nothing
  };
  for (const auto& [text, error] : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    auto parsed = parseJSON(text);
    EXPECT_EQ(parsed ? "" : parsed.error().message, error);
    if (parsed) {
      EXPECT_FALSE(Json(*parsed).dump().empty());
    }
  }
}

}  // namespace
}  // namespace oak
