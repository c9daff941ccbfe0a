/*
 * Checks how matches found in one document's text are replaced, without files or a book.
 * findInDocument returns matches numbered from 0, title first, and replaceMatches takes that
 * result with the same text plus one skip flag for each match. A table of cases compares the whole
 * new text, so a byte changed outside a match shows up.
 */
#include "search/document_replace.h"

#include <gtest/gtest.h>

#include <set>

namespace oak {
namespace {

struct ReplaceCase {
  const char* name;
  std::string text;
  const char* format;
  const char* query;
  MatchOptions options;
  const char* replacement;
  // Indexes of the matches to leave alone, counted from 0 with the title's matches first.
  std::set<std::size_t> skip;
  std::string want;
  std::size_t replaced;
  bool emptiesTitle = false;
  bool emptiesFile = false;
};

// In "unticked matches stay" the title is match 0 and the text holds 1 and 2; skipping 1 leaves
// two replacements. Where "anna" becomes "Anna", the title already reads so, and 1 of 2 matches is
// counted. A text left with only spaces and a line break counts as an empty file.
const ReplaceCase kCases[] = {
    {"title and body, whole words",
     "# Anna’s day\n\nAnna met Annabel.\n",
     "md",
     "anna",
     {.wholeWord = true},
     "Mia",
     {},
     "# Mia’s day\n\nMia met Annabel.\n",
     2},
    {"unticked matches stay",
     "# Anna\n\nAnna and Anna\n",
     "md",
     "Anna",
     {},
     "Mia",
     {1},
     "# Mia\n\nAnna and Mia\n",
     2},
    {"the heading marker and the spaces around the title stay",
     "##  Anna  \r\n\nAnna\n",
     "md",
     "Anna",
     {},
     "Mia",
     {},
     "##  Mia  \r\n\nMia\n",
     2},
    {"the heading marker is not part of the title",
     "# Title\n\nA # sign\n",
     "md",
     "#",
     {},
     "+",
     {},
     "# Title\n\nA + sign\n",
     1},
    {"prose first in Markdown has no title",
     "Anna went.\n\n# Later\n",
     "md",
     "Anna",
     {},
     "Mia",
     {},
     "Mia went.\n\n# Later\n",
     1},
    {"plain text's first line is the title",
     "\n\nAnna\n\nAnna\n",
     "txt",
     "anna",
     {},
     "Mia",
     {},
     "\n\nMia\n\nMia\n",
     2},
    {"a title that empties", "# Anna\n\nbody\n", "md", "Anna", {}, "", {}, "# \n\nbody\n", 1, true},
    {"an unticked title does not empty",
     "# Anna\n\nAnna\n",
     "md",
     "Anna",
     {},
     "",
     {0},
     "# Anna\n\n\n",
     1},
    {"a file that empties", " Anna \n", "md", "Anna", {}, "", {}, "  \n", 1, false, true},
    {"a match already written as the replacement is not counted",
     "# Anna\n\nanna\n",
     "md",
     "anna",
     {},
     "Anna",
     {},
     "# Anna\n\nAnna\n",
     1},
    {"canonically equivalent forms",
     "Cafe\xCC\x81 noir, café",
     "md",
     "café",
     {},
     "Bar",
     {},
     "Bar noir, Bar",
     2},
    {"match case",
     "# Anna\n\nanna ANNA Anna\n",
     "md",
     "Anna",
     {.matchCase = true},
     "Mia",
     {},
     "# Mia\n\nanna ANNA Mia\n",
     2},
};

class ReplaceMatches : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceMatches, LeavesEverythingElseByteForByte) {
  const ReplaceCase& c = GetParam();
  DocumentMatches found = findInDocument(c.text, c.format, Needle::make(c.query, c.options));
  std::vector<bool> skip(found.matches.size(), false);
  // at() throws for an index no match has, so a wrong case fails instead of writing outside the
  // vector.
  for (std::size_t i : c.skip) skip.at(i) = true;
  ReplacedText out = replaceMatches(c.text, found, skip, c.replacement);
  EXPECT_EQ(out.text, c.want);
  EXPECT_EQ(out.replaced, c.replaced);
  EXPECT_EQ(out.emptiesTitle, c.emptiesTitle);
  EXPECT_EQ(out.emptiesFile, c.emptiesFile);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceMatches, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (char ch : std::string(info.param.name)) {
    // GoogleTest accepts only letters, digits and underscores in these names and wants them
    // unique, so two cases may not differ in punctuation alone. The cast keeps bytes above 127
    // from reaching isalnum as negative values.
    if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
  }
  return name;
});

TEST(DocumentMatches, AreNamedTitleFirstWithTheirOwnFieldAsContext) {
  const std::string text = "# Anna Bell\n\nThen Anna left.\n";
  DocumentMatches found = findInDocument(text, "md", Needle::make("anna", {}));
  ASSERT_EQ(found.matches.size(), 2u);
  EXPECT_EQ(found.matches[0].field, "title");
  EXPECT_EQ(found.matches[1].field, "text");
  // Each snippet stops at the edge of its field: nothing of the text follows "Bell", and no
  // heading precedes "Then".
  EXPECT_EQ(documentSnippet(text, found, 0), (Snippet{"", "Anna", " Bell"}));
  EXPECT_EQ(documentSnippet(text, found, 1), (Snippet{"Then ", "Anna", " left. "}));
}

TEST(DocumentMatches, NoneForABlankNeedleOrAnEmptyFile) {
  EXPECT_TRUE(findInDocument("# A\n\nb", "md", Needle::make("  ", {})).matches.empty());
  EXPECT_TRUE(findInDocument("", "md", Needle::make("a", {})).matches.empty());
}

}  // namespace
}  // namespace oak
