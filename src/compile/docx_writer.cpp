// A WordprocessingML package: the document streamed into a temporary file
// chapter by chapter, its styles, settings, running header and properties.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compile/manuscript_text.h"
#include "compile/paragraph_flow.h"
#include "compile/paragraph_looks.h"
#include "compile/streamed_document.h"
#include "compile/xml_writer.h"
#include "compile/zip_package.h"

namespace oak::compile {

namespace {

constexpr std::string_view kMain = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// Relation types are built from this string plus "/" and a kind, and the document binds it to the
// r: prefix, so finish() and writeHead() must keep using the same value.
constexpr std::string_view kRelations =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kPackageRelations =
    "http://schemas.openxmlformats.org/package/2006/relationships";

// WordprocessingML gives lengths as whole twentieths of a point, so 72 points become "1440".
std::string twips(double points) { return std::to_string(std::lround(points * 20)); }
// Font sizes are counted in half points, so 10.5 points become "21"; anything finer than half a
// point is rounded.
std::string halfPoints(double points) { return std::to_string(std::lround(points * 2)); }
// Line spacing in 240ths of a single line.
std::string lineSpacing(double lines) { return std::to_string(std::lround(lines * 240)); }

struct StyleName {
  std::string id;
  std::string name;
};

// Both stylesPart() and write() take their names from here, so the id a paragraph refers to is
// spelled as it is in the styles part. Part, chapter title and heading share one naming scheme in
// which only the outline level tells them apart: level 1 gives the id "Heading1" and the name
// "heading 1". That name is the one Word knows its built-in heading by.
StyleName styleName(Role role, int outlineLevel) {
  switch (role) {
    case Role::Contact:
      return {"Contact", "Contact"};
    case Role::Title:
      return {"Title", "Title"};
    case Role::Byline:
      return {"Byline", "Byline"};
    case Role::Part:
    case Role::ChapterTitle:
    case Role::Heading:
      return {"Heading" + std::to_string(outlineLevel), "heading " + std::to_string(outlineLevel)};
    case Role::Body:
      return {"Normal", "Normal"};
    case Role::FirstBody:
      return {"FirstParagraph", "First Paragraph"};
    case Role::Quote:
      return {"Quote", "Quote"};
    case Role::SceneBreak:
      return {"SceneBreak", "Scene Break"};
    case Role::End:
      return {"End", "End"};
  }
  // Reached only by a role that has no case above, and gives an empty id and name.
  return {};
}

// The schema fixes the order of the elements inside w:pPr and w:rPr, so a new property has to go
// in at its place in that sequence, not at the end. Here it runs from keepNext through tabs,
// spacing, ind and jc to outlineLvl.
void writeStyleProperties(XmlWriter& xml, const ParagraphLook& look, double textWidth,
                          int outlineLevel) {
  xml.open("w:pPr");
  if (look.keepWithNext) xml.open("w:keepNext").close();
  if (look.pageBreakBefore) xml.open("w:pageBreakBefore").close();
  // The stop is measured from the left margin, so placing it at the text width lines the text up
  // with the right margin. A page 612 points wide with margins of 72 has a text width of 468,
  // written as "9360".
  if (look.rightTab) {
    xml.open("w:tabs").open("w:tab").attribute("w:val", "right");
    xml.attribute("w:pos", twips(textWidth)).close().close();
  }
  // The "auto" rule makes Word read w:line as 240ths of a line; under the other rules it would be
  // a length in twips. Double spacing is therefore "480".
  xml.open("w:spacing")
      .attribute("w:before", twips(look.spaceBefore))
      .attribute("w:after", twips(look.spaceAfter))
      .attribute("w:line", lineSpacing(look.lineSpacing))
      .attribute("w:lineRule", "auto")
      .close();
  xml.open("w:ind")
      .attribute("w:left", twips(look.inset))
      .attribute("w:right", twips(look.inset))
      .attribute("w:firstLine", twips(look.firstLineIndent))
      .close();
  // Start is the default, which a right-to-left paragraph takes as its right.
  if (look.align == Align::Center) xml.open("w:jc").attribute("w:val", "center").close();
  if (look.align == Align::End) xml.open("w:jc").attribute("w:val", "right").close();
  if (look.align == Align::Justify) xml.open("w:jc").attribute("w:val", "both").close();
  // w:outlineLvl counts from 0, so level 1 is written as "0". Level 0 here means a paragraph
  // outside the outline and writes nothing.
  if (outlineLevel > 0)
    xml.open("w:outlineLvl").attribute("w:val", std::to_string(outlineLevel - 1)).close();
  xml.close();
  xml.open("w:rPr");
  // Word formats complex scripts such as Arabic and Hebrew from the separate "Cs" properties, so
  // weight and size are each given twice.
  if (look.bold) xml.open("w:b").close().open("w:bCs").close();
  xml.open("w:sz").attribute("w:val", halfPoints(look.fontSize)).close();
  xml.open("w:szCs").attribute("w:val", halfPoints(look.fontSize)).close();
  xml.close();
}

void writeStyle(XmlWriter& xml, const StyleName& name, const ParagraphLook& look, double textWidth,
                int outlineLevel = 0) {
  xml.open("w:style").attribute("w:type", "paragraph");
  // The default style applies to a paragraph that names none, which is how write() leaves plain
  // body text. The other styles are based on this one.
  if (name.id == "Normal") xml.attribute("w:default", "1");
  xml.attribute("w:styleId", name.id);
  xml.open("w:name").attribute("w:val", name.name).close();
  if (name.id != "Normal") xml.open("w:basedOn").attribute("w:val", "Normal").close();
  xml.open("w:qFormat").close();
  writeStyleProperties(xml, look, textWidth, outlineLevel);
  xml.close();
}

// The document defaults come first, then a style for each entry of styledRoles(), then the
// header's. The defaults carry the font family and the language, which the styles themselves do
// not set.
std::string stylesPart(const BookInfo& info) {
  const DocumentLooks page = documentLooks(info);
  const double textWidth = page.pageWidth - 2 * page.margin;
  std::string out;
  XmlWriter xml(out);
  xml.declaration();
  xml.open("w:styles").attribute("xmlns:w", kMain);
  xml.open("w:docDefaults").open("w:rPrDefault").open("w:rPr");
  // Word picks the font by the kind of character: basic Latin, other Latin or complex script.
  // Naming the family for all three keeps accented or Arabic letters from switching to another
  // font.
  xml.open("w:rFonts")
      .attribute("w:ascii", page.family)
      .attribute("w:hAnsi", page.family)
      .attribute("w:cs", page.family)
      .close();
  xml.open("w:sz").attribute("w:val", halfPoints(page.fontSize)).close();
  xml.open("w:szCs").attribute("w:val", halfPoints(page.fontSize)).close();
  if (!info.language.empty()) xml.open("w:lang").attribute("w:val", info.language).close();
  // Closes w:rPr and w:rPrDefault but leaves w:docDefaults open, as the paragraph defaults belong
  // inside it too.
  xml.close().close();
  xml.open("w:pPrDefault").open("w:pPr").open("w:widowControl").close();
  xml.close().close().close();
  for (const auto& [role, level] : styledRoles()) {
    writeStyle(xml, styleName(role, level), paragraphLook(info, role), textWidth, level);
  }
  // headerPart() refers to this style by the id "Header", so the two must change together.
  writeStyle(xml, {"Header", "header"}, headerLook(info), textWidth);
  xml.closeAll();
  return out;
}

std::string settingsPart(const BookInfo& info) {
  std::string out;
  XmlWriter xml(out);
  xml.declaration();
  xml.open("w:settings").attribute("xmlns:w", kMain);
  // The value is in twips: half an inch between default tab stops.
  xml.open("w:defaultTabStop").attribute("w:val", "720").close();
  if (documentLooks(info).hyphenate) xml.open("w:autoHyphenation").close();
  xml.open("w:compat").open("w:compatSetting");
  // Without this setting Word opens the document in compatibility mode, laid out as an older
  // version would.
  xml.attribute("w:name", "compatibilityMode")
      .attribute("w:uri", "http://schemas.microsoft.com/office/word")
      .attribute("w:val", "15");
  xml.closeAll();
  return out;
}

// The page number is a field; the rest is the running header's own text.
std::string headerPart(const BookInfo& info) {
  // The header is asked for with page number 0 so that the number is a single final character,
  // which pop_back() then removes. If the text were "Name / 0", the prefix would be "Name / ".
  // This relies on runningHeader() ending its text with the page number.
  std::string prefix = runningHeader(info, 0);
  prefix.pop_back();
  std::string out;
  XmlWriter xml(out);
  xml.declaration();
  xml.open("w:hdr").attribute("xmlns:w", kMain);
  xml.open("w:p").open("w:pPr").open("w:pStyle").attribute("w:val", "Header").close().close();
  // The prefix may end in a space before the number, which would be dropped without xml:space.
  xml.open("w:r").open("w:t").attribute("xml:space", "preserve").text(prefix).close().close();
  // Word works out the number itself; the "2" is only the stored result shown until the field is
  // updated. It suits the first page that has a header, since a manuscript's first page shows
  // none.
  xml.open("w:fldSimple").attribute("w:instr", " PAGE ");
  xml.open("w:r").open("w:t").text("2");
  xml.closeAll();
  return out;
}

// The title is written even when blank, while the author, language and identifier are left out
// when empty.
std::string corePropertiesPart(const BookInfo& info) {
  std::string out;
  XmlWriter xml(out);
  xml.declaration();
  xml.open("cp:coreProperties")
      .attribute("xmlns:cp",
                 "http://schemas.openxmlformats.org/package/2006/metadata/core-properties")
      .attribute("xmlns:dc", "http://purl.org/dc/elements/1.1/");
  xml.open("dc:title").text(info.title).close();
  if (!info.author.empty()) xml.open("dc:creator").text(info.author).close();
  if (!info.language.empty()) xml.open("dc:language").text(info.language).close();
  if (!info.identifier.empty()) xml.open("dc:identifier").text(info.identifier).close();
  xml.closeAll();
  return out;
}

// The id is what an r:id attribute in the source part refers to. The target is relative to the
// folder of that part, so "styles.xml" from the document means word/styles.xml.
struct Relation {
  std::string id;
  std::string type;
  std::string target;
};

std::string relationsPart(const std::vector<Relation>& relations) {
  std::string out;
  XmlWriter xml(out);
  xml.declaration();
  xml.open("Relationships").attribute("xmlns", kPackageRelations);
  for (const Relation& relation : relations) {
    xml.open("Relationship")
        .attribute("Id", relation.id)
        .attribute("Type", relation.type)
        .attribute("Target", relation.target)
        .close();
  }
  xml.closeAll();
  return out;
}

std::string contentTypesPart(bool withHeader) {
  constexpr std::string_view kOffice = "application/vnd.openxmlformats-officedocument.";
  std::string out;
  XmlWriter xml(out);
  xml.declaration();
  xml.open("Types").attribute("xmlns",
                              "http://schemas.openxmlformats.org/package/2006/content-types");
  xml.open("Default")
      .attribute("Extension", "rels")
      .attribute("ContentType", "application/vnd.openxmlformats-package.relationships+xml")
      .close();
  xml.open("Default").attribute("Extension", "xml").attribute("ContentType", "application/xml");
  xml.close();
  // These parts need their own types, since the default for the xml extension says only that they
  // are XML. A part added in finish() under a new name needs an entry here as well.
  const std::pair<std::string_view, std::string> parts[] = {
      {"/word/document.xml", std::string(kOffice) + "wordprocessingml.document.main+xml"},
      {"/word/styles.xml", std::string(kOffice) + "wordprocessingml.styles+xml"},
      {"/word/settings.xml", std::string(kOffice) + "wordprocessingml.settings+xml"},
      {"/word/header1.xml", std::string(kOffice) + "wordprocessingml.header+xml"},
      {"/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml"},
  };
  for (const auto& [name, type] : parts) {
    // Without a header the part is not in the package, so it must not be listed either.
    if (!withHeader && name == "/word/header1.xml") continue;
    xml.open("Override").attribute("PartName", name).attribute("ContentType", type).close();
  }
  xml.closeAll();
  return out;
}

// A tab has to be an element of its own, so the text is cut at each one: "a\tb" becomes a text, a
// w:tab and another text, all in one run with one formatting.
void writeRun(XmlWriter& xml, const Span& span, bool rightToLeft) {
  if (span.text.empty()) return;
  xml.open("w:r");
  if (span.bold || span.italic || rightToLeft) {
    xml.open("w:rPr");
    if (span.bold) xml.open("w:b").close().open("w:bCs").close();
    if (span.italic) xml.open("w:i").close().open("w:iCs").close();
    if (rightToLeft) xml.open("w:rtl").close();
    xml.close();
  }
  std::string_view rest = span.text;
  while (!rest.empty()) {
    const std::size_t tab = rest.find('\t');
    // A tab at the very start of the rest has no text before it, so no empty w:t is written.
    if (tab != 0) {
      // Spans often begin or end with a space where the formatting changes; without "preserve" it
      // would be lost and two words would join.
      xml.open("w:t").attribute("xml:space", "preserve").text(rest.substr(0, tab)).close();
    }
    // The last piece has no tab after it. Leaving here matters, because npos + 1 wraps to 0 and
    // the loop would then remove nothing and never end.
    if (tab == std::string_view::npos) break;
    xml.open("w:tab").close();
    rest.remove_prefix(tab + 1);
  }
  xml.close();
}

class DocxWriter final : public StreamedDocument {
 public:
  // The body is ended first, because its closing tags must be written before it goes into the
  // package. Each part is added only while the earlier ones succeeded, and commit() is reached
  // only when all of them did; otherwise the first failure is returned.
  Status finish() override {
    if (auto ended = endBody(); !ended) return ended;
    // Must be the same condition as in writeSection(): the section refers to "rIdHeader", which
    // exists only when the relation and the header part are added here.
    const bool withHeader = info_.preset == Preset::Manuscript;
    const std::string type = std::string(kRelations) + "/";
    std::vector<Relation> documentRelations{{"rIdStyles", type + "styles", "styles.xml"},
                                            {"rIdSettings", type + "settings", "settings.xml"}};
    if (withHeader) documentRelations.push_back({"rIdHeader", type + "header", "header1.xml"});
    std::vector<std::pair<std::string_view, std::string>> parts;
    parts.emplace_back("word/_rels/document.xml.rels", relationsPart(documentRelations));
    parts.emplace_back("word/styles.xml", stylesPart(info_));
    parts.emplace_back("word/settings.xml", settingsPart(info_));
    if (withHeader) parts.emplace_back("word/header1.xml", headerPart(info_));
    parts.emplace_back("docProps/core.xml", corePropertiesPart(info_));

    Status added = package_->add("[Content_Types].xml", contentTypesPart(withHeader));
    if (added) {
      added = package_->add(
          "_rels/.rels",
          relationsPart({{"rIdDocument", type + "officeDocument", "word/document.xml"},
                         {"rIdCore", std::string(kPackageRelations) + "/metadata/core-properties",
                          "docProps/core.xml"}}));
    }
    // The body is moved out here, so nothing can be written to the document after this.
    if (added) added = package_->add("word/document.xml", std::move(*body_));
    for (auto& [name, bytes] : parts) {
      if (added) added = package_->add(name, std::move(bytes));
    }
    if (!added) return added;
    return package_->commit();
  }

 private:
  // Leaves w:document and w:body open for the paragraphs; writeTail() closes them.
  void writeHead() override {
    chapterDrop_ = documentLooks(info_).chapterDrop;
    xml_.declaration();
    xml_.open("w:document").attribute("xmlns:w", kMain).attribute("xmlns:r", kRelations);
    xml_.open("w:body");
  }

  void write(const Paragraph& paragraph) override {
    xml_.open("w:p");
    const StyleName style = styleName(paragraph.role, paragraph.outlineLevel);
    // Body text names no style because Normal is the default, so an ordinary paragraph needs no
    // w:pPr at all.
    const bool styled = paragraph.role != Role::Body;
    if (styled || paragraph.opensChapter || paragraph.rightToLeft) {
      xml_.open("w:pPr");
      if (styled) xml_.open("w:pStyle").attribute("w:val", style.id).close();
      // The page break and the drop are set on the paragraph itself, whatever its role, so a
      // chapter that opens without a title still starts on a new page. Only "before" is
      // overridden; the style's other spacing stays.
      if (paragraph.opensChapter) xml_.open("w:pageBreakBefore").close();
      if (paragraph.rightToLeft) xml_.open("w:bidi").close();
      if (paragraph.opensChapter)
        xml_.open("w:spacing").attribute("w:before", twips(chapterDrop_)).close();
      xml_.close();
    }
    for (const Span& span : paragraph.spans) writeRun(xml_, span, paragraph.rightToLeft);
    xml_.close();
  }

  void writeTail() override {
    // The section properties must be the last child of w:body, so they wait until the paragraphs
    // are done.
    writeSection();
    xml_.closeAll();
  }

  void writeSection() {
    const DocumentLooks looks = documentLooks(info_);
    xml_.open("w:sectPr");
    if (info_.preset == Preset::Manuscript) {
      xml_.open("w:headerReference").attribute("w:type", "default").attribute("r:id", "rIdHeader");
      xml_.close();
    }
    xml_.open("w:pgSz")
        .attribute("w:w", twips(looks.pageWidth))
        .attribute("w:h", twips(looks.pageHeight))
        .close();
    const std::string margin = twips(looks.margin);
    xml_.open("w:pgMar")
        .attribute("w:top", margin)
        .attribute("w:right", margin)
        .attribute("w:bottom", margin)
        .attribute("w:left", margin)
        .attribute("w:header", twips(looks.margin / 2))
        .attribute("w:footer", twips(looks.margin / 2))
        .attribute("w:gutter", "0")
        .close();
    // The first page, the title page or the first chapter's, has no header.
    if (info_.preset == Preset::Manuscript) xml_.open("w:titlePg").close();
    xml_.close();
  }

  // In points; set by writeHead(), before the first paragraph needs it.
  double chapterDrop_ = 0;
};

}  // namespace

std::unique_ptr<FormatWriter> makeDocxWriter() { return std::make_unique<DocxWriter>(); }

}  // namespace oak::compile
