#include "documents/text_form.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "core/records.h"

namespace oak {
namespace {

// The same table the interface's tests read, so both sides split, join and
// count alike.
const Json& sharedCases() {
  static const Json cases = [] {
    std::ifstream in(std::string(OAKSCRIBE_TEST_CASES) + "/document_text.json");
    return Json::parse(in);
  }();
  return cases;
}

TEST(DocumentTextForm, SplitsLikeTheSharedTable) {
  for (const Json& c : sharedCases()["split"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    SplitDocument doc = splitDoc(c["text"].get<std::string>(), c["format"].get<std::string>());
    EXPECT_EQ(doc.title, c["title"].get<std::string>());
    EXPECT_EQ(doc.body, c["body"].get<std::string>());
  }
}

TEST(DocumentTextForm, JoinsLikeTheSharedTable) {
  for (const Json& c : sharedCases()["join"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    EXPECT_EQ(serializeDoc(c["title"].get<std::string>(), c["body"].get<std::string>(),
                           c["format"].get<std::string>()),
              c["text"].get<std::string>());
  }
}

TEST(DocumentTextForm, CountsWordsLikeTheSharedTable) {
  for (const Json& c : sharedCases()["countWords"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    EXPECT_EQ(countWords(c["text"].get<std::string>()), c["count"].get<std::int64_t>());
  }
}

TEST(DocumentTextForm, SerializedDocumentsSplitBack) {
  for (const char* format : {"md", "txt"}) {
    SplitDocument doc = splitDoc(serializeDoc("  The Ford ", "\nLine one\n\n", format), format);
    EXPECT_EQ(doc.title, "The Ford");
    EXPECT_EQ(doc.body, "\nLine one\n\n");
  }
}

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Counting and trimming read UTF-8 bytes directly, sixteen at a time in long
// texts; every code point must separate words exactly when it is Unicode
// white space, in short texts and in long ones.
TEST(DocumentTextForm, EveryCodePointSeparatesWordsOnlyWhenWhiteSpace) {
  const std::string before(21, 'a'), after(20, 'b');
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string ch = utf8(c);
    const bool space = isUnicodeSpace(c);
    ASSERT_EQ(countWords("a" + ch + "b"), space ? 2 : 1) << std::hex << static_cast<unsigned>(c);
    ASSERT_EQ(countWords(before + ch + after), space ? 2 : 1)
        << std::hex << static_cast<unsigned>(c);
    ASSERT_EQ(trimSpace(ch + "x" + ch), space ? "x" : ch + "x" + ch)
        << std::hex << static_cast<unsigned>(c);
  }
}

// Word counting by the definition, one code point at a time.
std::int64_t referenceCount(const std::vector<char32_t>& text) {
  std::int64_t words = 0;
  bool inWord = false;
  for (char32_t c : text) {
    if (!isUnicodeSpace(c) && !inWord) ++words;
    inWord = !isUnicodeSpace(c);
  }
  return words;
}

TEST(DocumentTextForm, CountsLikeTheDefinitionAtEveryPlaceInLongTexts) {
  // White space of every width, and characters that share its first bytes.
  const std::vector<char32_t> alphabet = {'a',    ' ',    '\n',   0xA0,   0x85,   0xE9,   0xA9,
                                          0x1680, 0x1681, 0x2000, 0x200A, 0x200B, 0x2014, 0x201C,
                                          0x2028, 0x2029, 0x202F, 0x205F, 0x2060, 0x3000, 0x3001};
  std::mt19937 rng(11);
  for (int round = 0; round < 3000; ++round) {
    std::vector<char32_t> chars(rng() % 90);
    for (char32_t& c : chars) c = alphabet[rng() % alphabet.size()];
    std::string text;
    for (char32_t c : chars) text += utf8(c);
    ASSERT_EQ(countWords(text), referenceCount(chars)) << testing::PrintToString(text);
  }
}

TEST(DocumentTextForm, BytesThatAreNotUtf8AreNeverWhiteSpace) {
  // A lone lead byte, a cut-off separator, and an over-long space.
  for (const char* text : {"a\xC2 b", "a\xE2\x80",
                           "a\xC0\xA0"
                           "b",
                           "a\xE0\x80\xA0"
                           "b"}) {
    EXPECT_EQ(countWords(text), std::string(text).find(' ') == std::string::npos ? 1 : 2) << text;
  }
  EXPECT_EQ(trimSpace("\xE2\x80 "), "\xE2\x80");
}

TEST(SafeName, RefusesAnythingButOneVisibleName) {
  for (const char* bad : {"", ".", "..", ".hidden", "a/b", "/"}) {
    auto result = safeName(bad);
    ASSERT_FALSE(result) << bad;
    EXPECT_EQ(result.error().message, "invalid filename: " + quote(bad));
  }
  EXPECT_EQ(safeName("Chapter 1 (final).md").value(), "Chapter 1 (final).md");
}

}  // namespace
}  // namespace oak
