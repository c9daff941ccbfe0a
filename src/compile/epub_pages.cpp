/*
 * Builds the XHTML pages of an EPUB and their stylesheet, each returned as a string. A page
 * function constructs a Page, which writes the head and opens the section, then adds blocks to it
 * and ends with take(), which closes whatever is still open. The text passes through the XML
 * writer for escaping, and a block is marked with a direction only where it departs from that of
 * the book's language. The class names set on the blocks are the ones the stylesheet's rules
 * select, so the two change together.
 */
#include "compile/epub_pages.h"

#include <unicode/uloc.h>

#include <algorithm>
#include <cctype>

#include "compile/text_direction.h"
#include "compile/xml_writer.h"

namespace oak::compile::epub {

namespace {

constexpr int kMaxHeading = 6;

// One XHTML page, from the head to its single section; the text of the
// page's blocks is marked with its direction where that differs from the
// book's.
class Page {
 public:
  // The section's start tag is left unfinished, so a caller may still add attributes to it before
  // the first block, as titlePage() does.
  Page(const BookInfo& info, std::string_view title, std::string_view sectionType)
      : direction_(writtenRightToLeft(info.language) ? Direction::RightToLeft
                                                     : Direction::LeftToRight) {
    xml_.declaration();
    out_ += "<!DOCTYPE html>\n";
    xml_.open("html")
        .attribute("xmlns", "http://www.w3.org/1999/xhtml")
        .attribute("xmlns:epub", "http://www.idpf.org/2007/ops")
        .attribute("xml:lang", info.language)
        .attribute("lang", info.language);
    if (direction_ == Direction::RightToLeft) xml_.attribute("dir", "rtl");
    xml_.open("head").open("title").text(title).close();
    xml_.open("link")
        .attribute("rel", "stylesheet")
        .attribute("type", "text/css")
        .attribute("href", "style.css")
        .close();
    xml_.close().open("body").open("section").attribute("epub:type", sectionType);
  }
  // The writer refers to this page's own string, so a copy would go on writing into the
  // original's.
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  XmlWriter& xml() { return xml_; }

  // Returns with the start tag still open for attributes, so a class must be added before any
  // text. Neutral text, such as digits alone, follows the page.
  XmlWriter& openBlock(std::string_view name, Direction direction) {
    xml_.open(name);
    if (direction != Direction::Neutral && direction != direction_)
      xml_.attribute("dir", direction == Direction::RightToLeft ? "rtl" : "ltr");
    return xml_;
  }

  void textBlock(std::string_view name, std::string_view text, std::string_view className = {}) {
    openBlock(name, textDirection(text));
    if (!className.empty()) xml_.attribute("class", className);
    xml_.text(text);
    closeBlock();
  }

  void spansBlock(std::string_view name, const std::vector<Span>& spans,
                  std::string_view className = {}) {
    openBlock(name, spansDirection(spans));
    if (!className.empty()) xml_.attribute("class", className);
    for (const Span& span : spans) {
      // close() ends the innermost element, so bold and italic text is nested as strong around em
      // and closed in reverse.
      if (span.bold) xml_.open("strong");
      if (span.italic) xml_.open("em");
      xml_.text(span.text);
      if (span.italic) xml_.close();
      if (span.bold) xml_.close();
    }
    closeBlock();
  }

  // Each block on a line of its own keeps the pages readable as text.
  void closeBlock() {
    xml_.close();
    out_ += '\n';
  }

  // Also closes what callers leave open on purpose, such as a quote at a chapter's end or the
  // lists of the contents page. The string is moved out, so the page is finished after this.
  std::string take() {
    xml_.closeAll();
    out_ += '\n';
    return std::move(out_);
  }

 private:
  // Declared before the writer because members are initialised in this order and the writer is
  // built on it.
  std::string out_;
  XmlWriter xml_{out_};
  Direction direction_;
};

// Level 1 gives h2 and level 5 gives h6; level 6 would be h7, which does not exist, so it stays at
// h6.
std::string headingName(int level) {
  // The chapter's title is the page's h1; its own headings sit below it.
  return "h" + std::to_string(std::clamp(level + 1, 2, kMaxHeading));
}

void writeBlocks(Page& page, const BookInfo& info, const std::vector<Block>& blocks) {
  bool opensRun = true;  // the first paragraph after a heading or break has no indent
  bool inQuote = false;
  for (const Block& block : blocks) {
    // Neighbouring quote lines share one blockquote, closed by the first block of another kind.
    if (inQuote && block.kind != BlockKind::Quote) {
      page.closeBlock();
      inQuote = false;
    }
    switch (block.kind) {
      case BlockKind::Heading:
        page.spansBlock(headingName(block.level), block.spans);
        opensRun = true;
        break;
      case BlockKind::SceneBreak:
        page.textBlock("p", info.sceneBreak, "scene-break");
        opensRun = true;
        break;
      case BlockKind::Quote:
        if (!inQuote) page.xml().open("blockquote");
        // A quote leaves opensRun alone: a paragraph after a heading and a quote still counts as
        // the first one.
        inQuote = true;
        page.spansBlock("p", block.spans);
        break;
      case BlockKind::Paragraph:
        page.spansBlock("p", block.spans, opensRun ? "first" : "");
        opensRun = false;
        break;
    }
  }
}

// A CSS string holding `text`; a font name comes from the book's settings.
std::string cssString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // A raw line break would end a CSS string early, so control characters are dropped. The cast
    // keeps bytes of 0x80 and above, which a signed char would make negative, from being dropped
    // with them.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

constexpr std::string_view kBookStyle = R"(p {
  margin: 0;
  text-indent: 1.5em;
  text-align: justify;
  -epub-hyphens: auto;
  hyphens: auto;
}
p.first, p.scene-break, blockquote p { text-indent: 0; }
h1, h2, h3, h4, h5, h6 {
  font-weight: normal;
  text-align: center;
  -epub-hyphens: none;
  hyphens: none;
}
h1 { margin: 3em 0 2em; }
.scene-break { text-align: center; margin: 1em 0; }
blockquote { margin: 1em 2em; }
.title-page, .part { text-align: center; margin-top: 30%; }
.title-page .author { text-indent: 0; text-align: center; margin-top: 2em; }
)";

// Has no rule for p.first, so in a manuscript the first paragraph is indented like the others.
constexpr std::string_view kManuscriptStyle = R"(body { line-height: 2; }
p {
  margin: 0;
  text-indent: 0.5in;
  text-align: start;
}
p.scene-break, blockquote p { text-indent: 0; }
h1, h2, h3, h4, h5, h6 { font-size: 1em; font-weight: normal; text-align: center; }
h1 { margin: 0 0 2em; }
.scene-break { text-align: center; }
blockquote { margin: 0 0 0 0.5in; }
.title-page, .part { text-align: center; margin-top: 30%; }
.title-page .author { text-indent: 0; text-align: center; }
)";

}  // namespace

// Turns a locale name into a language tag by shape alone: "pt_BR.UTF-8" becomes "pt-BR". The first
// subtag needs 2 to 8 letters, later ones 1 to 8 letters or digits. Otherwise the answer is "und",
// as for an empty name, "C" or a trailing hyphen.
std::string languageTag(std::string_view language) {
  std::string tag(language.substr(0, language.find_first_of(".@")));
  std::replace(tag.begin(), tag.end(), '_', '-');
  const auto alpha = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  const auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  std::size_t start = 0;
  bool first = true;
  while (true) {
    const std::size_t end = std::min(tag.find('-', start), tag.size());
    const std::string_view subtag = std::string_view(tag).substr(start, end - start);
    const std::size_t minimum = first ? 2 : 1;
    if (subtag.size() < minimum || subtag.size() > 8) return "und";
    if (!std::all_of(subtag.begin(), subtag.end(), first ? alpha : alnum)) return "und";
    if (end == tag.size()) return tag;
    start = end + 1;
    first = false;
  }
}

// Judges the escaped text, so whatever escaping leaves out counts as blank. Tabs and line breaks
// appear there as character references and are removed before looking for anything but a space.
bool showsText(std::string_view text) {
  std::string kept;
  appendEscaped(kept, text);
  for (std::string_view blank : {"&#9;", "&#10;", "&#13;"})
    for (auto at = kept.find(blank); at != std::string::npos; at = kept.find(blank, at))
      kept.erase(at, blank.size());
  return kept.find_first_not_of(' ') != std::string::npos;
}

bool writtenRightToLeft(const std::string& languageTag) {
  char locale[ULOC_FULLNAME_CAPACITY] = {};
  std::int32_t parsed = 0;
  UErrorCode status = U_ZERO_ERROR;
  uloc_forLanguageTag(languageTag.c_str(), locale, sizeof locale, &parsed, &status);
  // A tag ICU cannot convert counts as left to right.
  return U_SUCCESS(status) && uloc_isRightToLeft(locale);
}

std::string titlePage(const BookInfo& info) {
  Page page(info, info.title, "titlepage");
  page.xml().attribute("class", "title-page");
  page.textBlock("h1", info.title);
  if (showsText(info.author)) {
    const bool manuscript = info.preset == Preset::Manuscript;
    page.textBlock("p", manuscript ? "by " + info.author : info.author, "author");
  }
  return page.take();
}

std::string partPage(const BookInfo& info, std::string_view part) {
  Page page(info, part, "part");
  page.textBlock("h1", part, "part");
  return page.take();
}

std::string chapterPage(const BookInfo& info, const Chapter& chapter, std::string_view label) {
  const bool titled = showsText(chapter.title);
  // A chapter without a visible title gets no h1, but its head still needs a title, so the label
  // stands in.
  Page page(info, titled ? std::string_view(chapter.title) : label, "chapter");
  if (titled) page.textBlock("h1", chapter.title);
  writeBlocks(page, info, chapter.blocks);
  return page.take();
}

std::string navPage(const BookInfo& info, const std::vector<TocEntry>& toc) {
  Page page(info, info.title, "frontmatter");
  XmlWriter& xml = page.xml();
  xml.open("nav").attribute("epub:type", "toc").attribute("id", "toc");
  page.textBlock("h1", info.title);
  xml.open("ol");
  bool inPart = false;
  for (const TocEntry& entry : toc) {
    // A part's li and inner ol stay open while its chapters are added, so the next part must close
    // both. Chapters before the first part go straight into the outer list, and take() closes the
    // last part.
    if (entry.isPart && inPart) xml.close().close();
    page.openBlock("li", textDirection(entry.label));
    xml.open("a").attribute("href", entry.href).text(entry.label).close();
    if (entry.isPart) {
      xml.open("ol");
      inPart = true;
    } else {
      xml.close();
    }
  }
  return page.take();
}

std::string stylesheet(const BookInfo& info) {
  // @charset counts only as the very first bytes of a stylesheet, so nothing may go before it.
  std::string css = "@charset \"UTF-8\";\nbody { font-family: ";
  if (!info.font.empty()) css += cssString(info.font) + ", ";
  css += "serif; }\n";
  css += info.preset == Preset::Book ? kBookStyle : kManuscriptStyle;
  return css;
}

}  // namespace oak::compile::epub
