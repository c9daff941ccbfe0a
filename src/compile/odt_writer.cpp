// An OpenDocument text package: the body streamed into a temporary file
// chapter by chapter, then joined behind the automatic styles it turned out
// to need; the common styles, page layouts and master pages in styles.xml.
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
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

constexpr std::string_view kMediaType = "application/vnd.oasis.opendocument.text";
constexpr std::string_view kVersion = "1.3";
// Shared by the master page in styles.xml and the variant in content.xml that opens the document;
// the two have to name the same page.
constexpr std::string_view kFirstPage = "First_20_Page";

// Declared on the root of the content, styles and metadata parts alike, so an element or attribute
// with a new prefix needs its namespace added here.
const std::pair<std::string_view, std::string_view> kNamespaces[] = {
    {"xmlns:office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
    {"xmlns:style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
    {"xmlns:text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
    {"xmlns:fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
    {"xmlns:svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
    {"xmlns:meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
    {"xmlns:dc", "http://purl.org/dc/elements/1.1/"},
};

// Leaves the root element open for the caller to fill and close.
void openRoot(XmlWriter& xml, std::string_view name) {
  xml.declaration();
  xml.open(name);
  for (const auto& [prefix, uri] : kNamespaces) xml.attribute(prefix, uri);
  xml.attribute("office:version", kVersion);
}

std::string points(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2fpt", value);
  return text;
}

// Takes a multiple of the line height: 1.5 becomes "150%".
std::string percent(double lines) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f%%", lines * 100);
  return text;
}

struct StyleName {
  std::string name;  // spaces written as "_20_", as ODF's names take them
  std::string display;
};

// Both stylesPart() and OdtWriter::write() take their names from here, which is what ties a
// paragraph to its common style. Part, chapter title and heading share the "Heading N" names, so
// only the outline level tells them apart, and two of them at one level would define the same
// style twice.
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
    case Role::Heading: {
      const std::string level = std::to_string(outlineLevel);
      return {"Heading_20_" + level, "Heading " + level};
    }
    case Role::Body:
      return {"Text_20_body", "Text body"};
    case Role::FirstBody:
      return {"First_20_Paragraph", "First Paragraph"};
    case Role::Quote:
      return {"Quotations", "Quotations"};
    case Role::SceneBreak:
      return {"Scene_20_Break", "Scene Break"};
    case Role::End:
      return {"End", "End"};
  }
  return {};
}

std::string_view alignment(Align align) {
  switch (align) {
    case Align::Start:
      return "start";
    case Align::Center:
      return "center";
    case Align::End:
      return "end";
    case Align::Justify:
      return "justify";
  }
  return "start";
}

// "en-US" as ODF's language and country; the country is "" when the tag
// names none.
std::pair<std::string, std::string> languageAndCountry(std::string_view tag) {
  tag = tag.substr(0, tag.find('.'));  // a locale's encoding
  // Starting with one empty subtag keeps back() valid and makes an empty tag yield an empty
  // language.
  std::vector<std::string> subtags{""};
  for (char c : tag) {
    if (c == '-' || c == '_') {
      subtags.emplace_back();
    } else {
      subtags.back() += c;
    }
  }
  std::string country;
  // The first two-letter subtag after the language is the country, so a script is passed over:
  // "zh-Hant-TW" gives "zh" and "TW".
  for (std::size_t i = 1; i < subtags.size() && country.empty(); ++i) {
    if (subtags[i].size() == 2) country = subtags[i];
  }
  for (char& c : country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return {subtags.front(), country};
}

// ODF keeps separate size and weight properties for complex scripts such as Arabic and Hebrew;
// without them that text would not follow the look.
void writeTextProperties(XmlWriter& xml, const ParagraphLook& look, bool hyphenate) {
  xml.open("style:text-properties")
      .attribute("fo:font-size", points(look.fontSize))
      .attribute("style:font-size-complex", points(look.fontSize))
      .attribute("fo:hyphenate", hyphenate ? "true" : "false");
  if (look.bold) {
    xml.attribute("fo:font-weight", "bold").attribute("style:font-weight-complex", "bold");
  }
  xml.close();
}

// Writes one common paragraph style. The attributes of the paragraph properties all come before
// the tab stops, which are a child element, and the text properties follow as a sibling.
void writeStyle(XmlWriter& xml, const StyleName& name, const ParagraphLook& look,
                const DocumentLooks& page, int outlineLevel = 0) {
  xml.open("style:style")
      .attribute("style:name", name.name)
      .attribute("style:display-name", name.display)
      .attribute("style:family", "paragraph")
      .attribute("style:parent-style-name", "Standard");
  if (outlineLevel > 0) xml.attribute("style:default-outline-level", std::to_string(outlineLevel));
  xml.open("style:paragraph-properties")
      .attribute("fo:margin-left", points(look.inset))
      .attribute("fo:margin-right", points(look.inset))
      .attribute("fo:margin-top", points(look.spaceBefore))
      .attribute("fo:margin-bottom", points(look.spaceAfter))
      .attribute("fo:text-indent", points(look.firstLineIndent))
      .attribute("fo:line-height", percent(look.lineSpacing));
  // Left unsaid, the start is the side a paragraph's own direction begins on;
  // said, some readers take "start" as the left.
  if (look.align != Align::Start) xml.attribute("fo:text-align", alignment(look.align));
  if (look.pageBreakBefore) xml.attribute("fo:break-before", "page");
  if (look.keepWithNext) xml.attribute("fo:keep-with-next", "always");
  if (look.rightTab) {
    xml.open("style:tab-stops").open("style:tab-stop");
    // The tab stands at the right edge of the text, measured from its left edge: a page 612 points
    // wide with margins of 72 gives 468.
    xml.attribute("style:position", points(page.pageWidth - 2 * page.margin))
        .attribute("style:type", "right");
    xml.close().close();
  }
  xml.close();
  // Hyphenation needs both the document's setting and justified text; other alignments are written
  // with it off.
  writeTextProperties(xml, look, page.hyphenate && look.align == Align::Justify);
  xml.close();
}

void writePageLayout(XmlWriter& xml, std::string_view name, const DocumentLooks& page,
                     bool withHeader) {
  xml.open("style:page-layout").attribute("style:name", name);
  xml.open("style:page-layout-properties")
      .attribute("fo:page-width", points(page.pageWidth))
      .attribute("fo:page-height", points(page.pageHeight))
      .attribute("style:print-orientation", "portrait")
      // A header stands in the top margin: the text still starts an inch down.
      .attribute("fo:margin-top", points(withHeader ? page.margin / 2 : page.margin))
      .attribute("fo:margin-bottom", points(page.margin))
      .attribute("fo:margin-left", points(page.margin))
      .attribute("fo:margin-right", points(page.margin))
      .close();
  if (withHeader) {
    xml.open("style:header-style").open("style:header-footer-properties");
    // With a margin of 72 the page starts its header at 36, the header takes 24 and the gap below
    // it 12, which brings the text back to 72. A change to one of these fractions has to be
    // balanced in the others.
    xml.attribute("fo:min-height", points(page.margin / 3))
        .attribute("fo:margin-bottom", points(page.margin / 6));
    xml.close().close();
  }
  xml.close();
}

// Builds styles.xml: the defaults, a common style for each styled role, the page layouts and the
// master pages that use them. Only the manuscript preset gets a running header, and with it a
// separate first page that has none.
std::string stylesPart(const BookInfo& info) {
  const DocumentLooks page = documentLooks(info);
  const bool manuscript = info.preset == Preset::Manuscript;
  const auto [language, country] = languageAndCountry(info.language);
  std::string out;
  XmlWriter xml(out);
  openRoot(xml, "office:document-styles");
  xml.open("office:font-face-decls").open("style:font-face");
  // The inner quotes keep a family name of several words together as one name.
  xml.attribute("style:name", page.family).attribute("svg:font-family", "'" + page.family + "'");
  xml.close().close();

  xml.open("office:styles");
  xml.open("style:default-style").attribute("style:family", "paragraph");
  // Paragraphs take their direction from the page unless an automatic style in content.xml sets
  // "rl-tb".
  xml.open("style:paragraph-properties").attribute("style:writing-mode", "page").close();
  xml.open("style:text-properties")
      .attribute("style:font-name", page.family)
      .attribute("style:font-name-complex", page.family)
      .attribute("fo:font-size", points(page.fontSize));
  if (!language.empty()) xml.attribute("fo:language", language);
  if (!country.empty()) xml.attribute("fo:country", country);
  xml.close().close();
  xml.open("style:style")
      .attribute("style:name", "Standard")
      .attribute("style:family", "paragraph")
      .attribute("style:class", "text")
      .close();
  // Each role's style is written with its own level, so the names match those that write() asks
  // styleName() for.
  for (const auto& [role, level] : styledRoles()) {
    writeStyle(xml, styleName(role, level), paragraphLook(info, role), page, level);
  }
  writeStyle(xml, {"Header", "Header"}, headerLook(info), page);
  xml.close();

  xml.open("office:automatic-styles");
  writePageLayout(xml, "Body", page, manuscript);
  if (manuscript) writePageLayout(xml, "First", page, false);
  xml.close();

  xml.open("office:master-styles");
  xml.open("style:master-page").attribute("style:name", "Standard");
  xml.attribute("style:page-layout-name", "Body");
  if (manuscript) {
    // The page number is a field; the rest is the running header's own text.
    std::string prefix = runningHeader(info, 0);
    // runningHeader() ends with the page number, and 0 is a single digit, so dropping one
    // character leaves "Surname / Short title / " ready for the field.
    prefix.pop_back();
    xml.open("style:header").open("text:p").attribute("text:style-name", "Header").text(prefix);
    // The text inside the field is what it holds until a reader works out the number; page 2 is
    // the first to carry this header.
    xml.open("text:page-number").attribute("text:select-page", "current").text("2");
    xml.close().close().close();
  }
  xml.close();
  if (manuscript) {
    // A paragraph that names this master page starts on it, and the pages after it go over to
    // "Standard" and its header.
    xml.open("style:master-page")
        .attribute("style:name", kFirstPage)
        .attribute("style:display-name", "First Page")
        .attribute("style:page-layout-name", "First")
        .attribute("style:next-style-name", "Standard")
        .close();
  }
  xml.closeAll();
  return out;
}

std::string metaPart(const BookInfo& info) {
  std::string out;
  XmlWriter xml(out);
  openRoot(xml, "office:document-meta");
  xml.open("office:meta");
  xml.open("meta:generator").text("Oakscribe").close();
  xml.open("dc:title").text(info.title).close();
  if (!info.author.empty()) {
    xml.open("meta:initial-creator").text(info.author).close();
    xml.open("dc:creator").text(info.author).close();
  }
  if (!info.language.empty()) xml.open("dc:language").text(info.language).close();
  xml.closeAll();
  return out;
}

// Lists the package itself as "/" and the XML parts that finish() adds. A part added there needs
// an entry here as well.
std::string manifestPart() {
  std::string out;
  XmlWriter xml(out);
  xml.declaration();
  xml.open("manifest:manifest")
      .attribute("xmlns:manifest", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0")
      .attribute("manifest:version", kVersion);
  xml.open("manifest:file-entry")
      .attribute("manifest:full-path", "/")
      .attribute("manifest:version", kVersion)
      .attribute("manifest:media-type", kMediaType)
      .close();
  for (std::string_view part : {"content.xml", "styles.xml", "meta.xml"}) {
    xml.open("manifest:file-entry")
        .attribute("manifest:full-path", part)
        .attribute("manifest:media-type", "text/xml")
        .close();
  }
  xml.closeAll();
  return out;
}

// ODF folds a run of spaces into one and drops those a paragraph starts
// with, so every space after another (or after the start) is written as an
// element; `afterSpace` carries that across the paragraph's spans.
void writeText(XmlWriter& xml, std::string_view text, bool& afterSpace) {
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    // A lone space stays plain text. In "a", three spaces, "b", the first space goes out with the
    // "a" and the other two become one text:s with a count of 2.
    const bool spaceElement = c == ' ' && afterSpace;
    if (c != '\t' && !spaceElement) {
      afterSpace = c == ' ';
      ++i;
      continue;
    }
    // Writes the plain run gathered since `start` before the element, or the text would come out
    // of order.
    xml.text(text.substr(start, i - start));
    if (c == '\t') {
      xml.open("text:tab").close();
      ++i;
    } else {
      const std::size_t spaces = text.find_first_not_of(' ', i);
      const std::size_t count = (spaces == std::string_view::npos ? text.size() : spaces) - i;
      xml.open("text:s");
      if (count > 1) xml.attribute("text:c", std::to_string(count));
      xml.close();
      i += count;
    }
    // A space right after a tab or text:s, even one at the start of the next span, must be an
    // element too.
    afterSpace = true;
    start = i;
  }
  // Whatever follows the last element, or the whole text when it needed none.
  xml.text(text.substr(start));
}

// The names must match those writeTextStyles() defines; an empty one means the text needs no span
// element.
std::string_view spanStyle(const Span& span) {
  if (span.italic && span.bold) return "Bold_20_Italic";
  if (span.italic) return "Italic";
  if (span.bold) return "Bold";
  return {};
}

// All three character styles go into every document, whether or not a span uses them, so write()
// needs no record of them.
void writeTextStyles(XmlWriter& xml) {
  for (const auto& [name, italic, bold] :
       {std::tuple{"Italic", true, false}, {"Bold", false, true}, {"Bold_20_Italic", true, true}}) {
    xml.open("style:style").attribute("style:name", name).attribute("style:family", "text");
    xml.open("style:text-properties");
    if (italic)
      xml.attribute("fo:font-style", "italic").attribute("style:font-style-complex", "italic");
    if (bold)
      xml.attribute("fo:font-weight", "bold").attribute("style:font-weight-complex", "bold");
    xml.close().close();
  }
}

// What sets a paragraph apart from its common style: each distinct set is
// one automatic style.
struct Variant {
  // Part of the key, so the same differences on two common styles give two automatic styles.
  std::string parent;
  bool rightToLeft = false;
  bool alignRight = false;
  bool opensChapter = false;
  bool opensDocument = false;
  // Gives the ordering std::map needs to use a Variant as its key; a field added above joins the
  // comparison by itself.
  auto operator<=>(const Variant&) const = default;
};

// Paragraphs are streamed out by write(), which can refer to an automatic style before that style
// is written anywhere: styleFor() fixes its name and keeps it in variants_. finish() then puts the
// collected styles in front of the finished body and packs the parts.
class OdtWriter final : public StreamedDocument {
 public:
  // The body has to be ended before contentPart() copies it. Each add runs only if the one before
  // it worked, with mimetype first as ODF asks, and the package is committed only once every part
  // is in.
  Status finish() override {
    if (auto ended = endBody(); !ended) return ended;
    auto content = contentPart();
    if (!content) return fail(content.error());
    Status added = package_->add("mimetype", std::string(kMediaType), true);
    if (added) added = package_->add("META-INF/manifest.xml", manifestPart());
    if (added) added = package_->add("content.xml", std::move(*content));
    if (added) added = package_->add("styles.xml", stylesPart(info_));
    if (added) added = package_->add("meta.xml", metaPart(info_));
    if (!added) return added;
    return package_->commit();
  }

 private:
  // Sets up what write() and writeVariants() rely on. Only a manuscript has the special first
  // page, so for other presets firstPage_ stays false.
  void writeHead() override {
    chapterDrop_ = documentLooks(info_).chapterDrop;
    firstPage_ = info_.preset == Preset::Manuscript;
  }

  void write(const Paragraph& paragraph) override {
    const StyleName style = styleName(paragraph.role, paragraph.outlineLevel);
    // Readers place an unaligned paragraph on the left whichever way it
    // runs, so one that starts on the right says so.
    const bool alignRight =
        paragraph.rightToLeft && paragraphLook(info_, paragraph.role).align == Align::Start;
    // The exchange clears firstPage_, so just the first paragraph written can open the document on
    // the first-page master.
    const Variant variant{style.name, paragraph.rightToLeft, alignRight, paragraph.opensChapter,
                          std::exchange(firstPage_, false)};
    // An outline level above 0 makes the paragraph a text:h, which readers can use for outlines
    // and navigation; a text:p in a heading style would only look like one.
    const bool heading = paragraph.outlineLevel > 0;
    xml_.open(heading ? "text:h" : "text:p");
    xml_.attribute("text:style-name", styleFor(variant));
    if (heading) xml_.attribute("text:outline-level", std::to_string(paragraph.outlineLevel));
    // Starts true because leading spaces would be dropped, and is shared by all spans: if one span
    // ends in a space and the next begins with one, the second becomes an element.
    bool afterSpace = true;
    for (const Span& span : paragraph.spans) {
      const std::string_view spanName = spanStyle(span);
      if (!spanName.empty()) xml_.open("text:span").attribute("text:style-name", spanName);
      writeText(xml_, span.text, afterSpace);
      if (!spanName.empty()) xml_.close();
    }
    xml_.close();
  }

  // A paragraph that differs in nothing uses its common style directly. alignRight needs no test
  // here, since write() sets it only along with rightToLeft.
  std::string styleFor(const Variant& variant) {
    if (!variant.rightToLeft && !variant.opensChapter && !variant.opensDocument)
      return variant.parent;
    // The number comes from the size before insertion, so the first variant is "P1" and the next
    // new one "P2". For a variant already known, try_emplace changes nothing and the earlier name
    // is returned.
    auto [found, added] =
        variants_.try_emplace(variant, "P" + std::to_string(variants_.size() + 1));
    return found->second;
  }

  // The map is ordered by variant, so "P2" may be written before "P1"; paragraphs refer to styles
  // by name, so the order doesn't matter.
  void writeVariants(XmlWriter& xml) const {
    for (const auto& [variant, name] : variants_) {
      xml.open("style:style")
          .attribute("style:name", name)
          .attribute("style:family", "paragraph")
          .attribute("style:parent-style-name", variant.parent);
      if (variant.opensDocument) xml.attribute("style:master-page-name", kFirstPage);
      xml.open("style:paragraph-properties");
      if (variant.rightToLeft) xml.attribute("style:writing-mode", "rl-tb");
      if (variant.alignRight) xml.attribute("fo:text-align", "end");
      if (variant.opensChapter) {
        // This top margin takes the place of the common style's space before, pushing the
        // chapter's opening paragraph down its new page.
        xml.attribute("fo:break-before", "page").attribute("fo:margin-top", points(chapterDrop_));
      }
      xml.close().close();
    }
  }

  // Joins content.xml in a second spool file. ODF puts automatic styles ahead of the body, while
  // variants_ is complete only after the last paragraph, so the head can't be written any earlier.
  Result<SpoolFile> contentPart() {
    auto content = SpoolFile::create();
    if (!content) return content;
    std::string head;
    XmlWriter xml(head);
    openRoot(xml, "office:document-content");
    xml.open("office:automatic-styles");
    writeTextStyles(xml);
    writeVariants(xml);
    xml.close();
    xml.open("office:body").open("office:text").text("");
    Status written = content->write(head);
    if (written) written = content->append(*body_);
    // The root, body and text elements are left open in `head`, so they are closed by hand here,
    // innermost first; a change to what the head opens must be matched in this line.
    if (written) written = content->write("</office:text></office:body></office:document-content>");
    if (!written) return fail(written.error());
    return content;
  }

  double chapterDrop_ = 0;
  bool firstPage_ = false;
  // Filled while paragraphs are written. A name must not change once given, as the streamed body
  // already holds it.
  std::map<Variant, std::string> variants_;
};

}  // namespace

std::unique_ptr<FormatWriter> makeOdtWriter() { return std::make_unique<OdtWriter>(); }

}  // namespace oak::compile
