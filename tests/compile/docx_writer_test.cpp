/*
 * Writes sample books as .docx packages, opens them again and looks for exact fragments of the XML
 * inside. One parameterised test checks what both presets share: text runs, escaping, styles and
 * page size. Separate tests then cover what sets the manuscript and the book apart, a book with no
 * chapters, and a target that cannot be written. The fragments are compared as text, so a change
 * in the writer's attribute order or spacing fails these tests even where the document means the
 * same.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "compile/format_writer.h"
#include "compile/office_book.h"
#include "support/temp_dir.h"

namespace oak::compile {
namespace {

using test::entry;
using test::entryNames;
using test::malformedEntries;
using testing::HasSubstr;
using testing::Not;

// The parameter brings the preset, the paper and the page size markup expected for them; its name
// becomes part of the test's name.
class DocxWriterBook : public testing::TestWithParam<test::PresetCase> {};

TEST_P(DocxWriterBook, WritesAWellFormedPackageWithTheRunsAndStylesThatMatter) {
  const test::PresetCase& c = GetParam();
  oak::test::TempDir dir;
  const auto file = dir / "book.docx";
  const BookInfo info = test::sampleInfo(c.preset, c.paper);
  test::writeBook(*makeDocxWriter(), info, test::sampleChapters(), file);
  // writeBook hands back nothing that is tested here, so a failure it recorded is looked up
  // instead. Stopping now avoids a string of misleading errors from a package that may be missing
  // or incomplete.
  ASSERT_FALSE(HasFailure());

  // Compared with an empty string rather than tested for emptiness, so that a failure prints what
  // was returned.
  EXPECT_EQ(malformedEntries(file), "");
  EXPECT_EQ(entryNames(file).front(), "[Content_Types].xml");
  const std::string document = entry(file, "word/document.xml");
  const std::string styles = entry(file, "word/styles.xml");
  const std::string settings = entry(file, "word/settings.xml");
  EXPECT_THAT(document, HasSubstr(c.pageSize));
  // A change of formatting starts a new run. The space after "was" stays in the first run, and
  // xml:space="preserve" keeps Word from trimming it; without it the words would run together.
  EXPECT_THAT(document, HasSubstr("<w:r><w:t xml:space=\"preserve\">She was </w:t></w:r>"
                                  "<w:r><w:rPr><w:i/><w:iCs/></w:rPr>"
                                  "<w:t xml:space=\"preserve\">very</w:t></w:r>"));
  EXPECT_THAT(document, HasSubstr("<w:r><w:rPr><w:b/><w:bCs/></w:rPr>"
                                  "<w:t xml:space=\"preserve\">bold</w:t></w:r>"));
  EXPECT_THAT(document, HasSubstr(">Tom &amp; Jerry &lt;Saga&gt;</w:t>"));
  EXPECT_THAT(document, HasSubstr(">Greek Αθήνα and CJK 東京。</w:t>"));
  EXPECT_THAT(document, HasSubstr(" today.</w:t>"));
  EXPECT_THAT(document, HasSubstr("<w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t "
                                  "xml:space=\"preserve\">Part One</w:t>"));
  EXPECT_THAT(document, HasSubstr("<w:pStyle w:val=\"Heading2\"/></w:pPr><w:r><w:t "
                                  "xml:space=\"preserve\">The Start</w:t>"));
  EXPECT_THAT(document, HasSubstr("<w:pStyle w:val=\"Heading3\"/>"));
  EXPECT_THAT(document, HasSubstr("<w:pStyle w:val=\"Quote\"/>"));
  EXPECT_THAT(document, HasSubstr("<w:pStyle w:val=\"SceneBreak\"/></w:pPr><w:r><w:t "
                                  "xml:space=\"preserve\">#</w:t>"));
  // The heading-less chapter starts a page a third down; its Hebrew runs right to left.
  EXPECT_THAT(document, HasSubstr("<w:pageBreakBefore/><w:bidi/><w:spacing w:before="));
  EXPECT_THAT(document, HasSubstr("<w:rPr><w:rtl/></w:rPr><w:t xml:space=\"preserve\">שלום"));
  // A tab in the text ends one w:t, adds a w:tab and opens another w:t, all within the same run.
  EXPECT_THAT(document, HasSubstr(">Tab</w:t><w:tab/><w:t xml:space=\"preserve\">here"));
  EXPECT_THAT(styles, HasSubstr("<w:rFonts w:ascii=\"" + info.font));
  EXPECT_THAT(styles, HasSubstr("<w:lang w:val=\"en-US\"/>"));
  // The page break sits in the style and not in the paragraphs, so each chapter title set in
  // Heading2 starts a page under either preset.
  EXPECT_THAT(styles, HasSubstr("w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/>"
                                "<w:basedOn w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/>"
                                "<w:pageBreakBefore/>"));
}

// Sizes are in twentieths of a point, 1440 to the inch: 12240 by 15840 is 8.5 by 11 inches, and
// 11906 by 16838 is A4. The lambda names the tests, and GoogleTest takes only letters, digits and
// underscores there, so the case names have no spaces.
INSTANTIATE_TEST_SUITE_P(
    Presets, DocxWriterBook,
    testing::Values(
        test::PresetCase{
            "ManuscriptOnLetter", Preset::Manuscript, Paper::Letter,
            "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
            "w:bottom=\"1440\" w:left=\"1440\""},
        test::PresetCase{"BookOnA4", Preset::Book, Paper::A4,
                         "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocxWriter, LaysOutTheManuscriptsFirstPageHeaderAndEnd) {
  oak::test::TempDir dir;
  const auto file = dir / "book.docx";
  test::writeBook(*makeDocxWriter(), test::sampleInfo(Preset::Manuscript, Paper::A4),
                  test::sampleChapters(), file);
  ASSERT_FALSE(HasFailure());
  const std::string document = entry(file, "word/document.xml");
  const std::string styles = entry(file, "word/styles.xml");
  // The tab parts the name on the left from the word count on the same line.
  EXPECT_THAT(document, HasSubstr("<w:pStyle w:val=\"Contact\"/></w:pPr><w:r><w:t "
                                  "xml:space=\"preserve\">Ana Lima</w:t><w:tab/>"
                                  "<w:t xml:space=\"preserve\">about 85,300 words</w:t>"));
  EXPECT_THAT(document, HasSubstr(">by Ana Lima</w:t>"));
  // END must be the last paragraph, with the section properties straight after it, since
  // WordprocessingML wants the body's own sectPr as its last element.
  EXPECT_THAT(document, HasSubstr(">END</w:t></w:r></w:p><w:sectPr><w:headerReference "
                                  "w:type=\"default\" r:id=\"rIdHeader\"/>"));
  // titlePg gives the first page a header of its own, so the default header does not show there.
  EXPECT_THAT(document, HasSubstr("<w:titlePg/></w:sectPr>"));
  // The page number is a field that the word processor fills in; only the surname and short title
  // are fixed text.
  EXPECT_THAT(entry(file, "word/header1.xml"),
              HasSubstr("<w:t xml:space=\"preserve\">Lima / Tom &amp; Jerry / </w:t></w:r>"
                        "<w:fldSimple w:instr=\" PAGE \">"));
  // The Id has to match the r:id of the header reference in document.xml, or the header part would
  // not be found.
  EXPECT_THAT(entry(file, "word/_rels/document.xml.rels"),
              HasSubstr("Id=\"rIdHeader\" Type=\"http://schemas.openxmlformats.org/"
                        "officeDocument/2006/relationships/header\" Target=\"header1.xml\""));
  // Double spaced, a half-inch indent, ragged right, no hyphenation.
  EXPECT_THAT(styles, HasSubstr("w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/>"
                                "<w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"480\" "
                                "w:lineRule=\"auto\"/><w:ind w:left=\"0\" w:right=\"0\" "
                                "w:firstLine=\"720\"/></w:pPr>"));
  EXPECT_THAT(entry(file, "word/settings.xml"), Not(HasSubstr("autoHyphenation")));
  EXPECT_THAT(entry(file, "docProps/core.xml"),
              HasSubstr("<dc:title>Tom &amp; Jerry &lt;Saga&gt;</dc:title><dc:creator>Ana "
                        "Lima</dc:creator>"));
}

TEST(DocxWriter, SetsABookJustifiedAndHyphenatedWithoutIndentAfterABreak) {
  oak::test::TempDir dir;
  const auto file = dir / "book.docx";
  test::writeBook(*makeDocxWriter(), test::sampleInfo(Preset::Book, Paper::A4),
                  test::sampleChapters(), file);
  ASSERT_FALSE(HasFailure());
  const std::string document = entry(file, "word/document.xml");
  EXPECT_THAT(document, HasSubstr("<w:pStyle w:val=\"FirstParagraph\"/></w:pPr><w:r><w:t "
                                  "xml:space=\"preserve\">After the break."));
  // An ordinary paragraph names no style and so falls back to the default one; only the paragraph
  // after a break needs FirstParagraph.
  EXPECT_THAT(document, HasSubstr("<w:p><w:r><w:t xml:space=\"preserve\">Greek"));
  EXPECT_THAT(document, Not(HasSubstr(">END<")));
  EXPECT_THAT(document, Not(HasSubstr("about 85,300 words")));
  // The reference and the header part must go together: a reference without its part would leave a
  // broken package.
  EXPECT_THAT(document, Not(HasSubstr("headerReference")));
  EXPECT_THAT(entryNames(file), Not(testing::Contains("word/header1.xml")));
  EXPECT_THAT(entry(file, "word/styles.xml"), HasSubstr("<w:jc w:val=\"both\"/>"));
  EXPECT_THAT(entry(file, "word/settings.xml"), HasSubstr("<w:autoHyphenation/>"));
}

TEST(DocxWriter, WritesAnEmptyBookAsAValidDocument) {
  for (const Preset preset : {Preset::Manuscript, Preset::Book}) {
    oak::test::TempDir dir;
    const auto file = dir / "empty.docx";
    BookInfo info = test::sampleInfo(preset, Paper::Letter);
    info.titlePage = false;
    test::writeBook(*makeDocxWriter(), info, {}, file);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(malformedEntries(file), "");
    // With no title page and no chapters, a single empty paragraph stands in the body. The section
    // properties follow at once, so even the manuscript gets no END here.
    EXPECT_THAT(entry(file, "word/document.xml"), HasSubstr("<w:body><w:p/><w:sectPr>"));
  }
}

TEST(DocxWriter, LeavesNoFileWhenItCannotWrite) {
  oak::test::TempDir dir;
  const auto file = dir / "missing" / "book.docx";
  auto writer = makeDocxWriter();
  // The folder does not exist, yet begin and chapter succeed. The trouble shows only in finish, so
  // a caller has to check that result too.
  ASSERT_TRUE(writer->begin(test::sampleInfo(Preset::Book, Paper::A4), file));
  ASSERT_TRUE(writer->chapter(test::sampleChapters().front()));
  const Status finished = writer->finish();
  ASSERT_FALSE(finished);
  EXPECT_THAT(finished.error().message, HasSubstr(file.string()));
  // The writer must not create the missing folder on its own.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
}  // namespace oak::compile
