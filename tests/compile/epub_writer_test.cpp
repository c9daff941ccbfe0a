/*
 * Builds a small book in memory, writes it as an EPUB, unpacks it with unzip and questions the
 * pages with xmllint, so both tools must be installed. The fixture functions supply a book with
 * awkward text, and the helpers after them turn the package into plain strings that tables of
 * cases can compare. Further tests cover an empty book and a missing identifier. The last two call
 * the language tag and stylesheet functions directly, without writing a file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compile/epub_pages.h"
#include "compile/format_writer.h"
#include "compile/office_book.h"
#include "support/temp_dir.h"
#include "support/tool_output.h"

namespace oak::compile {
namespace {

namespace fs = std::filesystem;

// The 0 is the level, which the fixture sets to something else only for a heading.
Block paragraph(std::vector<Span> spans) { return {BlockKind::Paragraph, 0, std::move(spans)}; }
Block plain(std::string text) { return paragraph({{std::move(text)}}); }

BookInfo fixtureInfo() {
  BookInfo info;
  // A hex escape runs on for as long as hex digits follow, so the character after it matters: the
  // & here, like the space and the < further down, ends the escape. The control character must be
  // gone from the title in the package, while & and < must come back intact.
  info.title = "Salt \x01& <Stone>";
  info.author = "Ada Byron";
  info.language = "en-US";
  info.identifier = "urn:uuid:0b7a4d52-95a4-4d8e-9d0f-6c0e4bf0a1e2";
  info.preset = Preset::Book;
  info.sceneBreak = "* * *";
  info.font = "Liberation Serif";
  return info;
}

// Italics, bold, a scene break, a quote, parts, a chapter without a title,
// Greek, CJK and Hebrew text, and characters XML forbids.
std::vector<Chapter> fixtureChapters() {
  Chapter arrival{0, "Part One", "Arrival", {}};
  // In a span the first flag is italic and the second bold, which the tests look for as em and
  // strong.
  arrival.blocks = {
      paragraph({{"She came in "}, {"quietly", true}, {" and "}, {"late", false, true}, {"."}}),
      plain("The door shut."),
      {BlockKind::SceneBreak, 0, {}},
      plain("Morning."),
      {BlockKind::Quote, 0, {{"A line quoted,"}}},
      {BlockKind::Quote, 0, {{"and its second."}}},
      {BlockKind::Heading, 1, {{"Later"}}},
      plain("Evening."),
  };
  // An empty part name keeps the chapter in the part before it, so the contents list shows two
  // chapters under Part One. The empty title makes it Chapter 2, its index of 1 plus one.
  Chapter untitled{1, "", "", {}};
  untitled.blocks = {plain("Καλημέρα κόσμε."), plain("你好，世界。"), plain("שלום עולם."),
                     plain("bad\x02 byte")};
  Chapter ending{2, "Part Two", "Ending \x03<&>", {plain("The end.")}};
  return {arrival, untitled, ending};
}

// Unpacks the book and checks that every XML file in it is well-formed.
fs::path unpackChecked(const fs::path& book, const fs::path& into) {
  oak::test::toolOutput({"unzip", "-q", book.string(), "-d", into.string()});
  std::vector<std::string> lint = {"xmllint", "--noout"};
  for (const auto& entry : fs::recursive_directory_iterator(into)) {
    const std::string ext = entry.path().extension().string();
    // Stylesheets and the mimetype entry are not XML and would fail the lint, so files are picked
    // by extension.
    if (ext == ".xhtml" || ext == ".opf" || ext == ".xml") lint.push_back(entry.path().string());
  }
  // Two entries are the command and its option, so 5 means at least three XML files. Without this
  // an unpacking that produced nothing could go unnoticed.
  EXPECT_GE(lint.size(), 5u);
  oak::test::toolOutput(lint);
  return into;
}

std::string xpath(const fs::path& file, const std::string& expression) {
  std::string value = oak::test::toolOutput({"xmllint", "--xpath", expression, file.string()});
  // xmllint ends its output with a newline, which would spoil the exact comparisons. Only one is
  // taken off, so a line break in the value itself stays.
  if (value.ends_with('\n')) value.pop_back();
  return value;
}

// Returns the idrefs in file order, which is the reading order. This is a plain text search and
// relies on idref being the first attribute of itemref.
std::vector<std::string> spine(const fs::path& opf) {
  const std::string text = oak::test::readText(opf);
  const std::string itemref = "<itemref idref=\"";
  std::vector<std::string> ids;
  for (auto at = text.find(itemref); at != std::string::npos; at = text.find(itemref, at)) {
    // Moves past the opening quote, so the id runs from here to the next quote and the following
    // search cannot find the same itemref again.
    at += itemref.size();
    ids.push_back(text.substr(at, text.find('"', at) - at));
  }
  return ids;
}

// `name` is a local name; XPath 1.0 in xmllint has no default namespace.
std::string el(const std::string& name) { return "*[local-name()='" + name + "']"; }

TEST(EpubWriter, WritesThePackageInReadingOrder) {
  oak::test::TempDir dir;
  const fs::path book = dir / "book.epub";
  test::writeBook(*makeEpubWriter(), fixtureInfo(), fixtureChapters(), book);

  // The mimetype entry is first and stored, as readers sniff it.
  EXPECT_EQ(test::entryNames(book).at(0), "mimetype");
  const std::string listing = oak::test::toolOutput({"unzip", "-v", book.string(), "mimetype"});
  EXPECT_NE(listing.find("  Stored  "), std::string::npos) << listing;
  // The content must match to the byte; even a newline at the end would make it differ.
  EXPECT_EQ(oak::test::toolOutput({"unzip", "-p", book.string(), "mimetype"}),
            "application/epub+zip");

  const fs::path root = unpackChecked(book, dir / "unpacked");
  const fs::path opf = root / "OEBPS/content.opf";
  // Each part page comes before its chapters, and chapter numbers run on across parts: the first
  // chapter of Part Two is chapter-3, not chapter-1.
  EXPECT_EQ(spine(opf), (std::vector<std::string>{"title", "part-1", "chapter-1", "chapter-2",
                                                  "part-2", "chapter-3"}));
  EXPECT_NE(oak::test::readText(root / "META-INF/container.xml").find("OEBPS/content.opf"),
            std::string::npos);

  struct Case {
    std::string file;
    std::string expression;
    std::string expected;
  };
  // Only the outermost list, a direct child of nav; the lists of chapters nested in the parts are
  // reached from its items.
  const std::string nav = "//" + el("nav") + "/" + el("ol");
  // xmllint resolves entities, so the expected values hold plain & and <. The three paragraphs of
  // class first in chapter-1 are the opening, "Morning." after the scene break and "Evening."
  // after the heading. The spine carries no direction for this English book.
  const Case cases[] = {
      {"content.opf", "string(/" + el("package") + "/@unique-identifier)", "book-id"},
      {"content.opf", "string(//" + el("identifier") + "[@id='book-id'])",
       "urn:uuid:0b7a4d52-95a4-4d8e-9d0f-6c0e4bf0a1e2"},
      {"content.opf", "string(//" + el("title") + ")", "Salt & <Stone>"},
      {"content.opf", "string(//" + el("creator") + ")", "Ada Byron"},
      {"content.opf", "string(//" + el("language") + ")", "en-US"},
      {"content.opf", "count(//" + el("item") + "[@properties='nav'][@href='nav.xhtml'])", "1"},
      {"content.opf", "count(//" + el("spine") + "/@page-progression-direction)", "0"},
      // Parts hold their chapters; a chapter without a title is named by its place.
      {"nav.xhtml", "count(" + nav + "/" + el("li") + ")", "2"},
      {"nav.xhtml", "string(" + nav + "/" + el("li") + "[1]/" + el("a") + ")", "Part One"},
      {"nav.xhtml", "string(" + nav + "/" + el("li") + "[1]/" + el("a") + "/@href)",
       "part-1.xhtml"},
      {"nav.xhtml", "count(" + nav + "/" + el("li") + "[1]/" + el("ol") + "/" + el("li") + ")",
       "2"},
      {"nav.xhtml",
       "string(" + nav + "/" + el("li") + "[1]/" + el("ol") + "/" + el("li") + "[2]/" + el("a") +
           ")",
       "Chapter 2"},
      {"nav.xhtml",
       "string(" + nav + "/" + el("li") + "[2]/" + el("ol") + "/" + el("li") + "[1]/" + el("a") +
           ")",
       "Ending <&>"},
      {"nav.xhtml", "string(//" + el("nav") + "/@*[local-name()='type'])", "toc"},
      // Formatting, the scene break mark, quotes and the unindented openings.
      {"chapter-1.xhtml", "string(//" + el("h1") + ")", "Arrival"},
      {"chapter-1.xhtml", "string(//" + el("em") + ")", "quietly"},
      {"chapter-1.xhtml", "string(//" + el("strong") + ")", "late"},
      {"chapter-1.xhtml", "string(//" + el("p") + "[@class='scene-break'])", "* * *"},
      {"chapter-1.xhtml", "count(//" + el("blockquote") + "/" + el("p") + ")", "2"},
      {"chapter-1.xhtml", "string(//" + el("h2") + ")", "Later"},
      {"chapter-1.xhtml", "count(//" + el("p") + "[@class='first'])", "3"},
      {"chapter-1.xhtml", "string(//" + el("p") + "[@class='first'][2])", "Morning."},
      // The book's language, and the direction of a right-to-left paragraph.
      {"chapter-2.xhtml", "string(/" + el("html") + "/@lang)", "en-US"},
      {"chapter-2.xhtml", "string(/" + el("html") + "/@xml:lang)", "en-US"},
      {"chapter-2.xhtml", "string(//" + el("title") + ")", "Chapter 2"},
      {"chapter-2.xhtml", "count(//" + el("h1") + ")", "0"},
      {"chapter-2.xhtml", "string(//" + el("p") + "[@dir='rtl'])", "שלום עולם."},
      {"chapter-2.xhtml", "count(//" + el("p") + "[@dir])", "1"},
      {"chapter-2.xhtml", "string(//" + el("p") + "[2])", "你好，世界。"},
      {"chapter-2.xhtml", "string(//" + el("p") + "[4])", "bad byte"},
      {"title.xhtml", "string(//" + el("h1") + ")", "Salt & <Stone>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(xpath(root / "OEBPS" / c.file, c.expression), c.expected)
        << c.file << ": " << c.expression;
}

TEST(EpubWriter, AnEmptyBookStillHasAPageToOpen) {
  oak::test::TempDir dir;
  BookInfo info = fixtureInfo();
  info.titlePage = false;
  // Once the control character is dropped nothing is left of the title, so Untitled takes its
  // place. The empty author leaves out the creator element altogether rather than writing an empty
  // one.
  info.title = "\x01";
  info.author = "";
  info.language = "he_IL.UTF-8";
  test::writeBook(*makeEpubWriter(), info, {}, dir / "empty.epub");
  const fs::path root = unpackChecked(dir / "empty.epub", dir / "unpacked");
  const fs::path opf = root / "OEBPS/content.opf";
  // The title page is switched off, but with no chapters it is written all the same, so that the
  // spine and the contents list have something to point to.
  EXPECT_EQ(spine(opf), std::vector<std::string>{"title"});
  EXPECT_EQ(xpath(opf, "string(//" + el("title") + ")"), "Untitled");
  EXPECT_EQ(xpath(opf, "count(//" + el("creator") + ")"), "0");
  EXPECT_EQ(xpath(opf, "string(//" + el("language") + ")"), "he-IL");
  // Hebrew turns the whole book right to left: the page order in the spine here, and the contents
  // page below.
  EXPECT_EQ(xpath(opf, "string(//" + el("spine") + "/@page-progression-direction)"), "rtl");
  const fs::path nav = root / "OEBPS/nav.xhtml";
  EXPECT_EQ(xpath(nav, "string(//" + el("nav") + "//" + el("a") + "/@href)"), "title.xhtml");
  EXPECT_EQ(xpath(nav, "string(/" + el("html") + "/@dir)"), "rtl");
}

TEST(EpubWriter, RefusesABookWithoutAnIdentifierAndLeavesNoFile) {
  oak::test::TempDir dir;
  BookInfo info = fixtureInfo();
  // A space and a control character count as no identifier at all. begin already refuses it,
  // before a chapter is handed over.
  info.identifier = " \x01";
  auto writer = makeEpubWriter();
  const auto begun = writer->begin(info, dir / "book.epub");
  ASSERT_FALSE(begun);
  EXPECT_EQ(begun.error().message, "the book has no identifier");
  EXPECT_FALSE(fs::exists(dir / "book.epub"));
}

TEST(EpubWriter, MendsOrRefusesLanguageTags) {
  // Locale names are mended by cutting the encoding and the modifier and turning underscores into
  // hyphens. What still is no valid tag becomes und, the code for an undetermined language: "en-"
  // ends in an empty subtag, and abcdefghi has nine letters where a subtag may have eight.
  const std::pair<std::string, std::string> cases[] = {
      {"en-US", "en-US"},
      {"pt_BR.UTF-8", "pt-BR"},
      {"sr_RS@latin", "sr-RS"},
      {"zh-Hant-TW", "zh-Hant-TW"},
      {"", "und"},
      {"C", "und"},
      {"en US", "und"},
      {"en-", "und"},
      {"x\"><y", "und"},
      {"en-abcdefghi", "und"},
  };
  for (const auto& [given, tag] : cases) EXPECT_EQ(epub::languageTag(given), tag) << given;
}

TEST(EpubWriter, StylesFollowThePreset) {
  BookInfo book = fixtureInfo();
  BookInfo manuscript = book;
  manuscript.preset = Preset::Manuscript;
  // The quote and the backslash would end or corrupt the CSS string if written as they are, so
  // each must come out with a backslash before it.
  manuscript.font = "Courier \"Prime\\";
  struct Case {
    // A reference, so the two books have to outlive the table; they are declared before it for
    // that reason.
    const BookInfo& info;
    std::string fragment;
    bool present;
  };
  const Case cases[] = {
      {book, "font-family: \"Liberation Serif\", serif;", true},
      {book, "text-align: justify;", true},
      {book, "hyphens: auto;", true},
      {book, "p.first, p.scene-break, blockquote p { text-indent: 0; }", true},
      {manuscript, "font-family: \"Courier \\\"Prime\\\\\", serif;", true},
      {manuscript, "text-indent: 0.5in;", true},
      {manuscript, "justify", false},
      {manuscript, "p.first", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(epub::stylesheet(c.info).find(c.fragment) != std::string::npos, c.present)
        << c.fragment;
}

}  // namespace
}  // namespace oak::compile
