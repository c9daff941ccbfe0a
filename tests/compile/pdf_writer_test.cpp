/*
 * Renders a small novel to PDF and judges the result from outside, with pdftotext for words,
 * reading order and positions and pdfinfo for page size, page count and metadata. The upper part
 * builds the fixture book and wraps those tools. The tests combine the two for layout, long
 * paragraphs, empty input, fonts and write errors. A last test checks the rounded word count and
 * the running header directly, without a PDF. The fixture chapters and the list of expected words
 * must be changed together.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "compile/format_writer.h"
#include "compile/manuscript_text.h"
#include "support/temp_dir.h"
#include "support/tool_output.h"

namespace oak::compile {
namespace {

namespace fs = std::filesystem;

// Fields not set here, such as a heading's level, keep their defaults.
Block block(BlockKind kind, std::vector<Span> spans) {
  Block out;
  out.kind = kind;
  out.spans = std::move(spans);
  return out;
}
Block plain(const std::string& text) { return block(BlockKind::Paragraph, {{.text = text}}); }

// The index keeps its default, so the chapters' order comes from their place in the vector alone.
Chapter chapter(const std::string& part, const std::string& title, std::vector<Block> blocks) {
  Chapter out;
  out.part = part;
  out.title = title;
  out.blocks = std::move(blocks);
  return out;
}

// Numbering makes each word different, so a lost or misplaced one can be named. The trailing space
// keeps the next word apart: a count of 2 gives "filler0 filler1 ".
std::string manyWords(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "filler" + std::to_string(i) + " ";
  return text;
}

// The contact's name has a middle initial that the author's lacks, so a test can tell the contact
// block from the byline. The font stays at its default unless a test sets it.
BookInfo fixtureInfo(Preset preset, Paper paper) {
  BookInfo info;
  info.title = "The Salt Road";
  info.author = "Ada Brightwater";
  info.language = "en-US";
  info.preset = preset;
  info.paper = paper;
  info.sceneBreak = preset == Preset::Book ? "* * *" : "#";
  info.surname = "Brightwater";
  info.shortTitle = "The Salt Road";
  info.contact.realName = "Ada Q. Brightwater";
  info.contact.addressLines = {"12 Quay Lane", "Portsmouth"};
  info.contact.email = "ada@example.org";
  info.contact.phone = "555 0100";
  info.words = 85'321;
  info.chapterCount = 3;
  return info;
}

// Italics and bold, a scene break, parts, a heading, a quote, a chapter
// without a title, Greek, CJK and right-to-left text, text that looks like
// markup, and a paragraph long enough to run over several pages.
std::vector<Chapter> fixtureChapters() {
  return {
      chapter(
          "Part One", "The Harbour",
          {block(BlockKind::Paragraph, {{.text = "Alpha opens "},
                                        {.text = "slanted", .italic = true},
                                        {.text = " and "},
                                        {.text = "heavy", .bold = true},
                                        {.text = " words <b>literal</b> & <i"}}),
           block(BlockKind::SceneBreak, {}), plain("Beta follows the break with Αθήνα καλημέρα"),
           block(BlockKind::Heading, {{.text = "Interlude"}}),
           block(BlockKind::Quote, {{.text = "Gamma quoted softly"}})}),
      chapter("", "", {plain("Delta 東京の夜 and שלום עולם close")}),
      chapter("Part Two", "Final Chapter", {plain("Epsilon " + manyWords(900) + "Omega")}),
  };
}

// A selection of the fixture's words in the order they are drawn, not a full list. The Hebrew is
// left out because it is drawn right to left and is looked for separately.
std::vector<std::string> fixtureWords() {
  std::vector<std::string> words{"The",   "Harbour", "Alpha",    "opens",          "slanted",
                                 "and",   "heavy",   "words",    "<b>literal</b>", "&",
                                 "<i",    "Beta",    "Αθήνα",    "καλημέρα",       "Interlude",
                                 "Gamma", "Delta",   "東京の夜", "close",          "Part",
                                 "Two",   "Final",   "Chapter",  "Epsilon"};
  // The 900 must match the count given to manyWords in fixtureChapters.
  for (int i = 0; i < 900; ++i) words.push_back("filler" + std::to_string(i));
  words.push_back("Omega");
  return words;
}

// Returns the first error instead of asserting, so that the test of failing writes can look at the
// message.
Status writeBook(const BookInfo& info, const std::vector<Chapter>& chapters, const fs::path& out) {
  auto writer = makePdfWriter();
  if (auto begun = writer->begin(info, out); !begun) return begun;
  for (const Chapter& chapter : chapters) {
    if (auto written = writer->chapter(chapter); !written) return written;
  }
  return writer->finish();
}

// Options go before the file name, and the final "-" sends the text to standard output. Each page
// ends in a form feed, which pages() relies on.
std::string pdfText(const fs::path& pdf, std::vector<std::string> options = {}) {
  std::vector<std::string> argv{"pdftotext", "-enc", "UTF-8"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(pdf.string());
  argv.push_back("-");
  return oak::test::toolOutput(argv);
}

std::string pdfInfoField(const fs::path& pdf, const std::string& field) {
  std::istringstream lines(oak::test::toolOutput({"pdfinfo", pdf.string()}));
  for (std::string line; std::getline(lines, line);) {
    // Including the colon keeps a field from matching a longer one that starts the same way. For
    // "Pages" the search for the value starts at index 6, just past the colon, and skips the
    // padding.
    if (line.starts_with(field + ":")) {
      const auto start = line.find_first_not_of(' ', field.size() + 1);
      return line.substr(start);
    }
  }
  return "";
}

// y grows downwards, so yMin is a word's top edge and yMax its bottom edge.
struct WordBox {
  std::string text;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // points from the page's top left
};

// The first word `text` on page `page` of the PDF, where poppler finds it.
std::optional<WordBox> findWord(const fs::path& pdf, int page, const std::string& text) {
  const std::string number = std::to_string(page);
  const std::string html =
      oak::test::toolOutput({"pdftotext", "-bbox", "-f", number, "-l", number, pdf.string(), "-"});
  for (std::size_t at = html.find("<word "); at != std::string::npos;
       at = html.find("<word ", at + 1)) {
    const std::size_t open = html.find('>', at);
    const std::size_t close = html.find("</word>", open);
    // The whole content of the element must match, so looking for "2" does not stop at "12". It is
    // compared as the HTML spells it.
    if (html.compare(open + 1, close - open - 1, text) != 0) continue;
    const std::string tag = html.substr(at, open - at);
    // Skips the name, the equals sign and the opening quote; stod then stops at the closing quote,
    // so xMin="72.5" gives 72.5. The name must be present in the tag.
    auto attribute = [&](const std::string& name) {
      return std::stod(tag.substr(tag.find(name + "=\"") + name.size() + 2));
    };
    return WordBox{text, attribute("xMin"), attribute("yMin"), attribute("xMax"),
                   attribute("yMax")};
  }
  return std::nullopt;
}

// A form feed at the very end adds no empty page: "a\fb\f" gives two entries, so the size is the
// number of pages.
std::vector<std::string> pages(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream stream(text);
  for (std::string page; std::getline(stream, page, '\f');) out.push_back(page);
  return out;
}

// The first word of `words` not found after the one before it, or "".
std::string firstMissingInOrder(const std::string& text, const std::vector<std::string>& words) {
  std::size_t at = 0;
  for (const std::string& word : words) {
    const auto found = text.find(word, at);
    if (found == std::string::npos) return word;
    // Going on behind the match is what enforces the order: for the text "b a" and the words a, b
    // it returns "b".
    at = found + word.size();
  }
  return "";
}

std::vector<std::string> nonEmptyLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    // A form feed counts as blank, so a line holding only a page's end is dropped. Lines that are
    // kept still have their leading spaces.
    if (line.find_first_not_of(" \f") != std::string::npos) out.push_back(line);
  }
  return out;
}

// pageSize is written the way pdfinfo prints it. The page counts are inclusive bounds, not exact
// numbers.
struct LayoutCase {
  Preset preset;
  Paper paper;
  std::string pageSize;
  int minPages;
  int maxPages;
};

TEST(PdfWriter, HoldsEveryWordInOrderOnThePaperOfThePreset) {
  const std::vector<LayoutCase> cases{
      {Preset::Manuscript, Paper::Letter, "612 x 792 pts (letter)", 8, 16},
      {Preset::Manuscript, Paper::A4, "595.276 x 841.89 pts (A4)", 8, 16},
      {Preset::Book, Paper::A4, "595.276 x 841.89 pts (A4)", 6, 12},
      {Preset::Book, Paper::Letter, "612 x 792 pts (letter)", 6, 12},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.pageSize + (c.preset == Preset::Book ? " book" : " manuscript"));
    test::TempDir dir;
    const fs::path out = dir / "book.pdf";
    ASSERT_TRUE(writeBook(fixtureInfo(c.preset, c.paper), fixtureChapters(), out));
    // Poppler's own reading order mixes the words of justified lines up;
    // the order they were drawn in is the story's.
    const std::string text = pdfText(out, {"-raw"});
    EXPECT_EQ(firstMissingInOrder(text, fixtureWords()), "");
    // The fixture sets a different scene break for each preset, and the mark must reach the page
    // as given.
    EXPECT_NE(text.find(c.preset == Preset::Book ? "* * *" : "#"), std::string::npos);
    // Drawn right to left, its letters come apart in that order.
    EXPECT_NE(pdfText(out).find("שלום עולם"), std::string::npos);
    EXPECT_EQ(pdfInfoField(out, "Page size"), c.pageSize);
    const int count = std::stoi(pdfInfoField(out, "Pages"));
    EXPECT_GE(count, c.minPages);
    EXPECT_LE(count, c.maxPages);
    EXPECT_EQ(pdfInfoField(out, "Title"), "The Salt Road");
    EXPECT_EQ(pdfInfoField(out, "Author"), "Ada Brightwater");
  }
}

TEST(PdfWriter, ManuscriptOpensWithContactCountTitleAndThenRunsAHeader) {
  test::TempDir dir;
  const fs::path out = dir / "book.pdf";
  ASSERT_TRUE(writeBook(fixtureInfo(Preset::Manuscript, Paper::Letter), fixtureChapters(), out));
  // The -layout option keeps what stands side by side on one line, so the contact name and the
  // word count can be checked as the two ends of the first line.
  const std::vector<std::string> first =
      nonEmptyLines(pdfText(out, {"-layout", "-f", "1", "-l", "1"}));
  // Guards the indices up to 5 used below.
  ASSERT_GE(first.size(), 6u);
  // Contact block top left, the word count on its first line at the right.
  EXPECT_TRUE(first[0].starts_with("Ada Q. Brightwater")) << first[0];
  EXPECT_TRUE(first[0].ends_with("about 85,300 words")) << first[0];
  EXPECT_NE(first[1].find("12 Quay Lane"), std::string::npos);
  EXPECT_NE(first[4].find("ada@example.org"), std::string::npos);
  EXPECT_NE(first[5].find("The Salt Road"), std::string::npos);
  EXPECT_NE(first.back().find("by Ada Brightwater"), std::string::npos);

  const std::vector<std::string> second =
      nonEmptyLines(pdfText(out, {"-layout", "-f", "2", "-l", "2"}));
  ASSERT_FALSE(second.empty());
  // The number is 2 although page 1 shows no header, so the first page counts.
  EXPECT_TRUE(second[0].ends_with("Brightwater / The Salt Road / 2")) << second[0];

  // Where they stand: the count and the header end at the right margin, the
  // header above the top margin; the title and a chapter's opening a third down.
  const double right = 612 - 72;
  const double third = 792.0 / 3;
  const auto count = findWord(out, 1, "words");
  const auto title = findWord(out, 1, "Salt");
  const auto header = findWord(out, 2, "2");
  // The part's own page is page 2, which puts the first chapter on page 3.
  const auto opening = findWord(out, 3, "Harbour");
  // All four words must be found before any of the optionals is dereferenced.
  ASSERT_TRUE(count && title && header && opening);
  EXPECT_NEAR(count->xMax, right, 1);
  EXPECT_NEAR(header->xMax, right, 1);
  EXPECT_LT(header->yMax, 72);
  // A third of 792 is 264, so each word has to lie between 264 and 288 points from the top.
  for (const WordBox& word : {*title, *opening}) {
    EXPECT_GE(word.yMin, third) << word.text;
    EXPECT_LE(word.yMax, third + 24) << word.text;
  }

  // Parts and chapters each open a page of their own; END follows the story.
  const std::vector<std::string> all = pages(pdfText(out));
  ASSERT_GE(all.size(), 4u);
  EXPECT_EQ(nonEmptyLines(all[1]).size(), 2u) << all[1];  // header, "Part One"
  EXPECT_NE(all[1].find("Part One"), std::string::npos);
  EXPECT_TRUE(nonEmptyLines(all[2]).at(1).starts_with("The Harbour")) << all[2];
  // A chapter without a title starts directly with its text, on a new page all the same.
  EXPECT_TRUE(nonEmptyLines(all[3]).at(1).starts_with("Delta")) << all[3];
  EXPECT_EQ(nonEmptyLines(all.back()).back(), "END");
}

TEST(PdfWriter, BookNumbersItsPagesAtTheFootAfterTheTitlePage) {
  test::TempDir dir;
  const fs::path out = dir / "book.pdf";
  ASSERT_TRUE(writeBook(fixtureInfo(Preset::Book, Paper::A4), fixtureChapters(), out));
  const std::vector<std::string> all = pages(pdfText(out));
  ASSERT_GE(all.size(), 5u);
  // Comparing the whole list also shows that the title page carries no number.
  EXPECT_EQ(nonEmptyLines(all[0]), (std::vector<std::string>{"The Salt Road", "Ada Brightwater"}));
  for (std::size_t page = 1; page < all.size(); ++page) {
    // The index starts at 0 and the printed number at 1, so all[1] must end in "2": the title page
    // is counted though it shows nothing.
    EXPECT_EQ(nonEmptyLines(all[page]).back(), std::to_string(page + 1));
  }
  const auto number = findWord(out, 3, "3");
  ASSERT_TRUE(number);
  // The middle of the number must lie on the page's centre line, at 297.638 points, give or take
  // one.
  EXPECT_NEAR((number->xMin + number->xMax) / 2, 595.276 / 2, 1);
  // The number's top edge must be below 769.89, which is inside the bottom margin.
  EXPECT_GT(number->yMin, 841.89 - 72);
}

TEST(PdfWriter, AVeryLongParagraphRunsInFullLinesToItsEnd) {
  test::TempDir dir;
  const fs::path out = dir / "book.pdf";
  std::string text;
  for (int i = 0; i < 8000; ++i) text += "wxyz ";  // several times what is laid out at once
  BookInfo info = fixtureInfo(Preset::Manuscript, Paper::A4);
  ASSERT_TRUE(writeBook(info, {chapter("", "", {plain(text)})}, out));
  std::vector<int> wordsPerLine;
  std::istringstream lines(pdfText(out));
  for (std::string line; std::getline(lines, line);) {
    // Passes over the title, the contact block, headers and END, which do not start with the
    // repeated word.
    if (!line.starts_with("wxyz")) continue;
    std::istringstream words(line);
    int count = 0;
    // Checking each word catches one cut in two at a line's end, which a count alone could miss.
    for (std::string word; words >> word; ++count) EXPECT_EQ(word, "wxyz");
    wordsPerLine.push_back(count);
  }
  // Three lines are the fewest that give a first, a full and a last one.
  ASSERT_GE(wordsPerLine.size(), 3u);
  int total = 0;
  for (int count : wordsPerLine) total += count;
  EXPECT_EQ(total, 8000);
  // The first line is indented, the last may be short; every other is full.
  for (std::size_t i = 2; i + 1 < wordsPerLine.size(); ++i) {
    EXPECT_EQ(wordsPerLine[i], wordsPerLine[1]) << "line " << i;
  }
}

TEST(PdfWriter, AnEmptyBookOrAnUnknownFontStillMakesAReadablePdf) {
  struct Case {
    std::string name;
    Preset preset;
    std::string font;
    std::vector<Chapter> chapters;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"empty manuscript", Preset::Manuscript, "", {}, "about 0 words"},
      {"empty book", Preset::Book, "", {}, "The Salt Road"},
      {"unknown font",
       Preset::Book,
       "No Such Family 9",
       {chapter("", "", {plain("Still here")})},
       "Still here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const fs::path out = dir / "book.pdf";
    BookInfo info = fixtureInfo(c.preset, Paper::A4);
    info.font = c.font;
    // Matches the empty manuscript's expected "about 0 words"; the other rows do not look at the
    // count.
    info.words = 0;
    ASSERT_TRUE(writeBook(info, c.chapters, out));
    EXPECT_NE(pdfText(out).find(c.expected), std::string::npos);
    EXPECT_GE(std::stoi(pdfInfoField(out, "Pages")), 1);
  }
}

// On Linux /dev/full can be opened but refuses each write for lack of space, while the missing
// folder already fails the opening. Between them they cover both kinds of error, whichever step of
// the writer reports it.
TEST(PdfWriter, AFullDiskOrAMissingFolderIsAnError) {
  struct Case {
    fs::path out;
    std::string message;
  };
  const std::vector<Case> cases{
      {"/dev/full", "No space left on device"},
      {"/nonexistent-folder/book.pdf", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out.string());
    const Status status = writeBook(fixtureInfo(Preset::Book, Paper::A4), fixtureChapters(), c.out);
    ASSERT_FALSE(status);
    EXPECT_NE(status.error().message.find(c.message), std::string::npos) << status.error().message;
  }
}

TEST(ManuscriptText, RoundsTheWordCountAndJoinsTheRunningHeader) {
  // Counts below 50 would round to 0 and are given exactly, with a singular for 1. From 50 on the
  // nearest hundred is used, halves going up: 85,349 gives 85,300 but 85,350 gives 85,400. The
  // last row carries into a new group of digits.
  const std::vector<std::pair<std::int64_t, std::string>> counts{
      {0, "about 0 words"},
      {1, "about 1 word"},
      {49, "about 49 words"},
      {50, "about 100 words"},
      {85'349, "about 85,300 words"},
      {85'350, "about 85,400 words"},
      {999'960, "about 1,000,000 words"},
  };
  for (const auto& [words, text] : counts) EXPECT_EQ(aboutWords(words), text) << words;

  BookInfo info;
  info.surname = "Brightwater";
  info.shortTitle = "Salt Road";
  EXPECT_EQ(runningHeader(info, 12), "Brightwater / Salt Road / 12");
  // Without a surname its separator must go as well, leaving no leading slash.
  info.surname = "";
  EXPECT_EQ(runningHeader(info, 3), "Salt Road / 3");
}

}  // namespace
}  // namespace oak::compile
