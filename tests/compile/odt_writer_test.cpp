/*
 * Writes the sample book of office_book.h through the ODT writer into a temporary folder, then
 * reads the package back with command-line tools and looks for exact pieces of its XML. What both
 * presets share is checked in a parameterised test that gets the page size from its row. The tests
 * after it pin down what sets a manuscript apart from a book, and what is left when there are no
 * chapters. Each test checks for failures right after writing, because the fatal assertions inside
 * the helper end only the helper.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "compile/format_writer.h"
#include "compile/office_book.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace oak::compile {
namespace {

using test::entry;
using test::entryNames;
using test::malformedEntries;
using testing::HasSubstr;
using testing::Not;

class OdtWriterBook : public testing::TestWithParam<test::PresetCase> {};

// Runs once for each preset row, so it may expect only what both layouts share; the paper's size
// comes from the row.
TEST_P(OdtWriterBook, WritesAWellFormedPackageWithTheSpansAndStylesThatMatter) {
  const test::PresetCase& c = GetParam();
  oak::test::TempDir dir;
  const auto file = dir / "book.odt";
  test::writeBook(*makeOdtWriter(), test::sampleInfo(c.preset, c.paper), test::sampleChapters(),
                  file);
  ASSERT_FALSE(HasFailure());

  EXPECT_EQ(malformedEntries(file), "");
  // The vectors are compared whole, so the order counts too: OpenDocument wants mimetype first and
  // stored, so that the type can be read without unpacking.
  EXPECT_EQ(entryNames(file), (std::vector<std::string>{"mimetype", "META-INF/manifest.xml",
                                                        "content.xml", "styles.xml", "meta.xml"}));
  EXPECT_EQ(entry(file, "mimetype"), "application/vnd.oasis.opendocument.text");
  // Naming the entry limits zipinfo's details to it, so the "stored" found below cannot come from
  // another entry.
  const oak::test::ProcessResult details =
      oak::test::runProcess({"zipinfo", "-v", file, "mimetype"}, {});
  EXPECT_THAT(details.out, HasSubstr("none (stored)"));

  const std::string content = entry(file, "content.xml");
  const std::string styles = entry(file, "styles.xml");
  EXPECT_THAT(styles, HasSubstr(c.pageSize));
  // The sample's last span ends in a control character and an encoded surrogate. The "<" right
  // after "today." shows that both were dropped.
  EXPECT_THAT(content, HasSubstr("She was <text:span text:style-name=\"Italic\">very</text:span> "
                                 "<text:span text:style-name=\"Bold\">bold</text:span> today.<"));
  // The span above refers to this style by name, so content.xml has to define it as well.
  EXPECT_THAT(content, HasSubstr("<style:style style:name=\"Italic\" style:family=\"text\">"
                                 "<style:text-properties fo:font-style=\"italic\""));
  EXPECT_THAT(content, HasSubstr(">Tom &amp; Jerry &lt;Saga&gt;</text:p>"));
  EXPECT_THAT(content, HasSubstr(">Greek Αθήνα and CJK 東京。</text:p>"));
  // ODF style names spell a space as _20_. A part is a heading of level 1 and a chapter title one
  // of level 2.
  EXPECT_THAT(content, HasSubstr("<text:h text:style-name=\"Heading_20_1\" "
                                 "text:outline-level=\"1\">Part One</text:h>"));
  EXPECT_THAT(content, HasSubstr("<text:h text:style-name=\"Heading_20_2\" "
                                 "text:outline-level=\"2\">The Start</text:h>"));
  EXPECT_THAT(content, HasSubstr("<text:p text:style-name=\"Scene_20_Break\">#</text:p>"));
  EXPECT_THAT(content, HasSubstr("<text:p text:style-name=\"Quotations\">A quote</text:p>"));
  // Readers of ODF collapse a run of spaces and treat a raw tab as a space, so the tab and the
  // second space need elements of their own.
  EXPECT_THAT(content, HasSubstr("Tab<text:tab/>here and <text:s/>two spaces"));
  // The heading-less chapter opens a page a third down; its Hebrew runs right to left.
  EXPECT_THAT(content, HasSubstr("<style:paragraph-properties style:writing-mode=\"rl-tb\" "));
  // The match stops before the number, so it holds for either paper.
  EXPECT_THAT(content, HasSubstr("fo:break-before=\"page\" fo:margin-top="));
  EXPECT_THAT(styles, HasSubstr("style:name=\"Heading_20_2\" style:display-name=\"Heading 2\" "
                                "style:family=\"paragraph\" style:parent-style-name=\"Standard\" "
                                "style:default-outline-level=\"2\">"));
  EXPECT_THAT(styles, HasSubstr("fo:break-before=\"page\""));
  // The sample's "en-US" is split at the hyphen into two attributes.
  EXPECT_THAT(styles, HasSubstr("fo:language=\"en\" fo:country=\"US\""));
  EXPECT_THAT(entry(file, "meta.xml"),
              HasSubstr("<dc:title>Tom &amp; Jerry &lt;Saga&gt;</dc:title>"));
}

// Sizes are in points, 72 to the inch: Letter is 8.5 x 72 = 612 wide, and A4 is 210 / 25.4 x 72 =
// 595.28. The lambda turns each row's name into the test's name, so names must be unique and hold
// no spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(
    Presets, OdtWriterBook,
    testing::Values(test::PresetCase{"ManuscriptOnLetter", Preset::Manuscript, Paper::Letter,
                                     "fo:page-width=\"612.00pt\" fo:page-height=\"792.00pt\""},
                    test::PresetCase{"BookOnA4", Preset::Book, Paper::A4,
                                     "fo:page-width=\"595.28pt\" fo:page-height=\"841.89pt\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OdtWriter, LaysOutTheManuscriptsFirstPageHeaderAndEnd) {
  oak::test::TempDir dir;
  const auto file = dir / "book.odt";
  test::writeBook(*makeOdtWriter(), test::sampleInfo(Preset::Manuscript, Paper::A4),
                  test::sampleChapters(), file);
  ASSERT_FALSE(HasFailure());
  const std::string content = entry(file, "content.xml");
  const std::string styles = entry(file, "styles.xml");
  // Page 1 takes the master page without a header.
  EXPECT_THAT(content, HasSubstr("style:parent-style-name=\"Contact\" "
                                 "style:master-page-name=\"First_20_Page\""));
  // The sample has 85262 words, which rounds to the nearest hundred as 85,300. The tab parts the
  // name from the count.
  EXPECT_THAT(content, HasSubstr(">Ana Lima<text:tab/>about 85,300 words</text:p>"));
  EXPECT_THAT(content, HasSubstr(">by Ana Lima</text:p>"));
  // Ragged right, so the Hebrew paragraph is set against the right margin.
  EXPECT_THAT(content, HasSubstr("<style:paragraph-properties style:writing-mode=\"rl-tb\" "
                                 "fo:text-align=\"end\" fo:break-before=\"page\""));
  // Including the closing tag proves that END is the last paragraph of the text.
  EXPECT_THAT(content, HasSubstr("<text:p text:style-name=\"End\">END</text:p></office:text>"));
  // The header takes the surname and the short title, not the full title, and its page number is a
  // field that the reading program fills in.
  EXPECT_THAT(styles, HasSubstr("<style:header><text:p text:style-name=\"Header\">Lima / Tom "
                                "&amp; Jerry / <text:page-number text:select-page=\"current\">"));
  EXPECT_THAT(styles, HasSubstr("style:next-style-name=\"Standard\""));
  // Body text has a half-inch first-line indent (36pt), double line spacing and no space between
  // paragraphs.
  EXPECT_THAT(styles, HasSubstr("style:name=\"Text_20_body\" style:display-name=\"Text body\" "
                                "style:family=\"paragraph\" style:parent-style-name=\"Standard\">"
                                "<style:paragraph-properties fo:margin-left=\"0.00pt\" "
                                "fo:margin-right=\"0.00pt\" fo:margin-top=\"0.00pt\" "
                                "fo:margin-bottom=\"0.00pt\" fo:text-indent=\"36.00pt\" "
                                "fo:line-height=\"200%\"/>"));
  EXPECT_THAT(styles, Not(HasSubstr("fo:hyphenate=\"true\"")));
}

TEST(OdtWriter, SetsABookJustifiedAndHyphenatedWithoutIndentAfterABreak) {
  oak::test::TempDir dir;
  const auto file = dir / "book.odt";
  test::writeBook(*makeOdtWriter(), test::sampleInfo(Preset::Book, Paper::A4),
                  test::sampleChapters(), file);
  ASSERT_FALSE(HasFailure());
  const std::string content = entry(file, "content.xml");
  const std::string styles = entry(file, "styles.xml");
  // "After the" follows a scene break and so loses its indent, while "Greek" follows a quote and
  // keeps the normal body style.
  EXPECT_THAT(content, HasSubstr("<text:p text:style-name=\"First_20_Paragraph\">After the"));
  EXPECT_THAT(content, HasSubstr("<text:p text:style-name=\"Text_20_body\">Greek"));
  // END, the separate first page and the running header belong to the manuscript alone, so a book
  // must have none of them.
  EXPECT_THAT(content, Not(HasSubstr(">END<")));
  EXPECT_THAT(content, Not(HasSubstr("master-page-name")));
  EXPECT_THAT(styles, Not(HasSubstr("<style:header>")));
  EXPECT_THAT(styles, HasSubstr("fo:text-align=\"justify\""));
  EXPECT_THAT(styles, HasSubstr("fo:hyphenate=\"true\""));
  EXPECT_THAT(styles, HasSubstr("style:name=\"First_20_Paragraph\" style:display-name=\"First "
                                "Paragraph\" style:family=\"paragraph\" "
                                "style:parent-style-name=\"Standard\"><style:paragraph-properties "
                                "fo:margin-left=\"0.00pt\" fo:margin-right=\"0.00pt\" "
                                "fo:margin-top=\"0.00pt\" fo:margin-bottom=\"0.00pt\" "
                                "fo:text-indent=\"0.00pt\""));
}

// With the title page off and no chapters, neither supplies any text, yet the body must still open
// with a paragraph under both presets.
TEST(OdtWriter, WritesAnEmptyBookAsAValidDocument) {
  for (const Preset preset : {Preset::Manuscript, Preset::Book}) {
    oak::test::TempDir dir;
    const auto file = dir / "empty.odt";
    BookInfo info = test::sampleInfo(preset, Paper::Letter);
    info.titlePage = false;
    test::writeBook(*makeOdtWriter(), info, {}, file);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(malformedEntries(file), "");
    EXPECT_THAT(entry(file, "content.xml"), HasSubstr("<office:text><text:p "));
  }
}

}  // namespace
}  // namespace oak::compile
