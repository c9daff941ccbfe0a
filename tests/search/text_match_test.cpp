#include "search/text_match.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "core/json.h"
#include "core/records.h"

namespace oak {
namespace {

// The same table the interface's tests read, so both sides match alike. Read
// leniently: a lone surrogate in it stands for U+FFFD on both sides.
const Json& sharedCases() {
  static const Json cases = [] {
    std::ifstream in(std::string(OAKSCRIBE_TEST_CASES) + "/search.json");
    return *parseJSON(std::string(std::istreambuf_iterator<char>(in), {}));
  }();
  return cases;
}

// A string, or a list of pieces, each a string or [string, times].
std::string expand(const Json& text) {
  if (text.is_string()) return text.get<std::string>();
  std::string out;
  for (const Json& piece : text) {
    if (piece.is_string()) {
      out += piece.get<std::string>();
      continue;
    }
    for (int i = 0; i < piece[1].get<int>(); ++i) out += piece[0].get<std::string>();
  }
  return out;
}

MatchOptions optionsOf(const Json& c) {
  const Json options = c.value("options", Json::object());
  return {.matchCase = options.value("matchCase", false),
          .wholeWord = options.value("wholeWord", false),
          .matchAccents = options.value("matchAccents", false)};
}

bool isContinuationByte(char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; }

std::size_t codePointsIn(std::string_view text) {
  return text.size() - std::count_if(text.begin(), text.end(), isContinuationByte);
}

std::size_t byteOffset(std::string_view text, std::size_t codePoints) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size(); ++at) {
    if (!isContinuationByte(text[at]) && seen++ == codePoints) break;
  }
  return at;
}

std::vector<TextSpan> find(std::string_view text, std::string_view query, MatchOptions options,
                           std::size_t limit = SIZE_MAX) {
  return findAll(text, FoldedText::fold(text, options), Needle::make(query, options), limit);
}

TEST(TextMatch, FindsLikeTheSharedTable) {
  for (const Json& c : sharedCases()["find"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    const std::string text = expand(c["text"]);
    const MatchOptions options = optionsOf(c);
    const FoldedText folded = FoldedText::fold(text, options);
    const Needle needle = Needle::make(expand(c["query"]), options);
    const std::vector<TextSpan> spans = findAll(text, folded, needle);
    EXPECT_EQ(countAll(text, folded, needle), spans.size());
    if (c.contains("count")) {
      EXPECT_EQ(spans.size(), c["count"].get<std::size_t>());
    }
    if (!c.contains("matches")) continue;
    Json found = Json::array();
    for (TextSpan span : spans) {
      found.push_back({{"at", codePointsIn(text.substr(0, span.at))},
                       {"text", text.substr(span.at, span.length)}});
    }
    EXPECT_EQ(found, c["matches"]);
  }
}

TEST(TextMatch, SnippetsLikeTheSharedTable) {
  for (const Json& c : sharedCases()["snippet"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    const std::string text = expand(c["text"]);
    const std::size_t at = byteOffset(text, c["at"].get<std::size_t>());
    const std::size_t end =
        byteOffset(text, c["at"].get<std::size_t>() + c["length"].get<std::size_t>());
    EXPECT_EQ(makeSnippet(text, {at, end - at}),
              (Snippet{expand(c["before"]), expand(c["match"]), expand(c["after"])}));
  }
}

TEST(TextMatch, StopsAtTheLimit) {
  const std::string text = "ab ab ab ab";
  EXPECT_EQ(find(text, "AB", {}, 2), (std::vector<TextSpan>{{0, 2}, {3, 2}}));
  EXPECT_TRUE(find(text, "AB", {}, 0).empty());
}

TEST(TextMatch, ReadsBytesThatAreNotUtf8AsReplacementCharacters) {
  const std::string text = "a\xFF\xC3 \xE2\x82 caf\xC3";
  EXPECT_EQ(find(text, "\xEF\xBF\xBD", {}),
            (std::vector<TextSpan>{{1, 1}, {2, 1}, {4, 2}, {10, 1}}));
  EXPECT_EQ(find(text, "CAF", {.wholeWord = true}), (std::vector<TextSpan>{{7, 3}}));
  const Snippet snippet = makeSnippet(text, {7, 3});
  EXPECT_EQ(snippet, (Snippet{"a\uFFFD\uFFFD \uFFFD ", "caf", "\uFFFD"}));
}

TEST(TextMatch, MapsFoldedSpansToWholeWrittenCharacters) {
  struct Case {
    std::string written;
    std::size_t foldedAt, foldedLength;
    TextSpan expected;
  };
  for (const Case& c : std::vector<Case>{
           {"Straße", 4, 2, {4, 2}},        // both halves of "ss": the "ß"
           {"Straße", 5, 1, {4, 2}},        // the second half alone widens to it
           {"Straße", 6, 1, {6, 1}},        // after it, back in step
           {"İİ x", 2, 1, {4, 1}},          // each "İ" folds to one byte from two
           {"cafe\u0301 x", 0, 4, {0, 6}},  // the mark goes with its letter
       }) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(FoldedText::fold(c.written, {}).written(c.foldedAt, c.foldedLength), c.expected);
  }
  const FoldedText sharp = FoldedText::fold("ßs", {});
  EXPECT_EQ(sharp.writtenWhole(0, 1), std::nullopt);
  EXPECT_EQ(sharp.writtenWhole(1, 2), std::nullopt);
  EXPECT_EQ(sharp.writtenWhole(0, 2), (TextSpan{0, 2}));
  EXPECT_EQ(sharp.writtenWhole(2, 1), (TextSpan{2, 1}));
}

// Characters that fold in every way there is: growing, shrinking, several
// code points from one, marks dropped or composed, and bytes that are not UTF-8.
const std::vector<std::string> kAlphabet = {
    "a",      "s", "S", "i", "I", " ", "'", "ß",      "ẞ",      "İ",    "ı",    "é", "e\u0301",
    "\u0301", "ﬁ", "f", "Σ", "ς", "😀", "𐐀", "\u1100", "\u1161", "\xFF", "\xC3", "1"};

// Every match, however it was found, is whole written characters that fold
// to exactly the needle: the way back never cuts a character.
TEST(TextMatch, EveryMatchIsWrittenCharactersThatFoldToTheNeedle) {
  std::mt19937 random(29);
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  auto randomText = [&](std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += kAlphabet[pick(random)];
    return text;
  };
  std::size_t matches = 0;
  for (int round = 0; round < 150; ++round) {
    const std::string text = randomText(200);
    const MatchOptions options{
        .matchCase = round % 2 == 1, .wholeWord = round % 3 == 2, .matchAccents = round % 5 == 4};
    const FoldedText folded = FoldedText::fold(text, options);
    for (int q = 0; q < 10; ++q) {
      const Needle needle = Needle::make(randomText(1 + q % 3), options);
      for (TextSpan span : findAll(text, folded, needle)) {
        ++matches;
        const std::string piece = text.substr(span.at, span.length);
        ASSERT_EQ(FoldedText::fold(piece, options).text(), needle.text()) << text;
        ASSERT_EQ(FoldedText::fold(text.substr(0, span.at), options).text() +
                      FoldedText::fold(piece, options).text() +
                      FoldedText::fold(text.substr(span.at + span.length), options).text(),
                  folded.text())
            << "a match that does not start and end between characters";
      }
    }
  }
  EXPECT_GT(matches, 500u);
}

// A hostile book: one letter under a million accents must fold, match and
// give a snippet of bounded size.
TEST(TextMatch, OneLetterUnderAMillionMarks) {
  std::string text = "x a";
  for (int i = 0; i < 1'000'000; ++i) text += i % 2 ? "\u0301" : "\u0323";
  text += " x";
  EXPECT_EQ(find(text, "x", {}).size(), 2u);
  const std::vector<TextSpan> a = find(text, "a", {});
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].at, 2u);
  EXPECT_LT(makeSnippet(text, a[0]).after.size(), 1000u);
}

}  // namespace
}  // namespace oak
