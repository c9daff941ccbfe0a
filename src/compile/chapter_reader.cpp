/*
 * Turns a chapter's raw text into blocks of styled spans. The text is split into title and body,
 * the body is cleaned once and cut at line feeds, and each line's kind is settled before its
 * remaining text goes to md4c. Since md4c also parses blocks, a character that would open one is
 * escaped first, which is why its block callbacks can do nothing. Plain-text books bypass md4c
 * altogether.
 */
#include "compile/chapter_reader.h"

#include <glib.h>
#include <md4c.h>

#include <memory>

#include "core/text.h"
#include "documents/text_form.h"

namespace oak::compile {

namespace {

bool isKeptControl(gunichar c) { return c == '\t' || c == '\n'; }

// Carriage return counts as a control, so a file with CRLF line ends loses each "\r" in cleaning
// and can be split at "\n" alone.
bool isControl(gunichar c) {
  return (c < 0x20 && !isKeptControl(c)) || (c >= 0x7F && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF;
}

bool isPlainASCII(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x7F || (c < 0x20 && !isKeptControl(c))) return false;
  }
  return true;
}

bool isSceneBreak(std::string_view trimmed) {
  return trimmed == "***" || trimmed == "* * *" || trimmed == "---" || trimmed == "#";
}

// "#" to "######" and a space: the level, else 0.
int headingLevel(std::string_view line) {
  // "## Two" has its first other character at index 2, so level 2. "#Two" has no blank there and
  // seven marks are too many, so both give 0, as does a line of marks alone.
  std::size_t marks = line.find_first_not_of('#');
  if (marks == 0 || marks > 6 || marks == std::string_view::npos) return 0;
  return line[marks] == ' ' || line[marks] == '\t' ? static_cast<int>(marks) : 0;
}

// A heading's text without the optional closing run of "#".
std::string_view headingText(std::string_view text) {
  text = trimSpace(text);
  std::size_t kept = text.find_last_not_of('#');
  if (kept == std::string_view::npos) return {};
  // The closing run goes only when a blank stands before it: "Two ##" becomes "Two", while "C#"
  // keeps its mark.
  if (kept + 1 < text.size() && (text[kept] == ' ' || text[kept] == '\t')) {
    return trimSpace(text.substr(0, kept));
  }
  return text;
}

bool onlyOf(std::string_view text, char mark) {
  return text.find_first_not_of(std::string{mark, ' ', '\t'}) == std::string_view::npos;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Where md4c would open a block at the start of a line of prose (a list
// item, a fence, a quote, a thematic break, a link definition), the place
// of the character to escape; npos when the line is prose already.
std::size_t blockMarkAt(std::string_view text) {
  // The text must not be empty, which inlineSpans ensures before it calls.
  const char first = text.front();
  const char second = text.size() > 1 ? text[1] : ' ';
  switch (first) {
    // These are escaped without a closer look, because Markdown drops a backslash before ASCII
    // punctuation: the reader sees the same text whether or not a block would have opened.
    case '-':
    case '+':
    case '>':
    case '#':
    case '=':
      return 0;
    case '*':
      // "* word" would open a list and "****" a thematic break, but "*word*" is emphasis and must
      // reach md4c unescaped.
      return second == ' ' || second == '\t' || onlyOf(text, '*') ? 0 : std::string_view::npos;
    case '_':
      return onlyOf(text, '_') ? 0 : std::string_view::npos;
    case '`':
    case '~':
      return text.starts_with(std::string(3, first)) ? 0 : std::string_view::npos;
    case '[': {
      // Only a first "]" followed directly by a colon marks a definition: "[a]: b" is escaped,
      // "[a](b) c]: d" is not.
      std::size_t close = text.find("]:");
      return close != std::string_view::npos && text.find(']') == close ? 0
                                                                        : std::string_view::npos;
    }
    default:
      break;
  }
  // For "1984. It began" this counts 4 digits and returns 4, the place of the full stop, since a
  // backslash before a digit would stay visible. "12.5 miles" has no blank after the stop and is
  // left alone. The count stops at 10 because a list number has at most nine digits.
  std::size_t digits = 0;
  while (digits < text.size() && digits < 10 && isDigit(text[digits])) ++digits;
  if (digits == 0 || digits > 9 || digits == text.size()) return std::string_view::npos;
  const char after = text[digits];
  const char next = digits + 1 < text.size() ? text[digits + 1] : ' ';
  return (after == '.' || after == ')') && (next == ' ' || next == '\t') ? digits
                                                                         : std::string_view::npos;
}

// The spans of one line's text, formatted by its inline Markdown.
class SpanReader {
 public:
  // Meant for one call per reader, as the spans are moved out at the end. The lambdas capture
  // nothing, as md4c takes plain function pointers, so the reader travels as the user data;
  // returning 0 tells md4c to go on.
  std::vector<Span> read(std::string_view text) {
    MD_PARSER parser{};
    parser.flags = MD_FLAG_NOHTML | MD_FLAG_NOINDENTEDCODEBLOCKS;
    parser.enter_block = [](MD_BLOCKTYPE, void*, void*) { return 0; };
    parser.leave_block = [](MD_BLOCKTYPE, void*, void*) { return 0; };
    parser.enter_span = [](MD_SPANTYPE type, void*, void* self) {
      static_cast<SpanReader*>(self)->mark(type, 1);
      return 0;
    };
    parser.leave_span = [](MD_SPANTYPE type, void*, void* self) {
      static_cast<SpanReader*>(self)->mark(type, -1);
      return 0;
    };
    parser.text = [](MD_TEXTTYPE type, const MD_CHAR* at, MD_SIZE size, void* self) {
      static_cast<SpanReader*>(self)->add(type, std::string_view(at, size));
      return 0;
    };
    md_parse(text.data(), static_cast<MD_SIZE>(text.size()), &parser, this);
    return std::move(spans_);
  }

 private:
  // Depths are counted instead of flagged so that nested emphasis survives: in "*a _b_ c*" leaving
  // the inner span brings italic from 2 to 1, and "c" is still italic. Links and code spans change
  // neither count, so just their text is kept.
  void mark(MD_SPANTYPE type, int step) {
    if (type == MD_SPAN_EM) italic_ += step;
    if (type == MD_SPAN_STRONG) bold_ += step;
  }

  void add(MD_TEXTTYPE type, std::string_view text) {
    if (type == MD_TEXT_NULLCHAR) text = "\uFFFD";
    if (type == MD_TEXT_BR || type == MD_TEXT_SOFTBR) text = " ";
    const bool italic = italic_ > 0, bold = bold_ > 0;
    // A new span starts only where the style changes. "a [b](c) d" arrives in pieces but ends as
    // one span "a b d", whereas "a *b* c" makes three.
    if (spans_.empty() || spans_.back().italic != italic || spans_.back().bold != bold) {
      spans_.push_back({std::string(), italic, bold});
    }
    spans_.back().text += text;
  }

  std::vector<Span> spans_;
  int italic_ = 0;
  int bold_ = 0;
};

// Characters that can make inline Markdown; a text without any is one span.
bool mayHoldMarkdown(std::string_view text) {
  return text.find_first_of("*_\\`[]<>&!") != std::string_view::npos;
}

std::vector<Span> inlineSpans(std::string_view text) {
  text = trimSpace(text);
  if (text.empty()) return {};
  std::size_t mark = blockMarkAt(text);
  // Both tests are needed: "- No" holds none of the inline characters yet would open a list. With
  // the escape, "1. One" goes to md4c as "1\. One" and comes back as "1. One".
  if (mark == std::string_view::npos && !mayHoldMarkdown(text)) return {{std::string(text)}};
  std::string escaped(text);
  if (mark != std::string_view::npos) escaped.insert(mark, 1, '\\');
  return SpanReader().read(escaped);
}

Block paragraphOf(std::string_view text) {
  return {BlockKind::Paragraph, 0, {{std::string(trimSpace(text))}}};
}

}  // namespace

std::string cleanText(std::string_view text) {
  if (isPlainASCII(text)) return std::string(text);
  std::unique_ptr<gchar, decltype(&g_free)> valid(
      g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())), &g_free);
  std::string out;
  out.reserve(text.size());
  // Given a length, g_utf8_make_valid replaces an embedded NUL too, so the first '\0' met here is
  // the end of the text.
  for (const gchar* p = valid.get(); *p != '\0';) {
    const gchar* next = g_utf8_next_char(p);
    if (!isControl(g_utf8_get_char(p))) out.append(p, next);
    p = next;
  }
  return out;
}

// A blank line leaves the block untouched. Scene breaks are tested first because a lone "#" has no
// heading level and would end up as a paragraph.
bool readMarkdownLine(std::string_view line, Block& block) {
  std::string_view trimmed = trimSpace(line);
  if (trimmed.empty()) return false;
  if (isSceneBreak(trimmed)) {
    block = {BlockKind::SceneBreak, 0, {}};
  } else if (int level = headingLevel(trimmed)) {
    block = {BlockKind::Heading, level, inlineSpans(headingText(trimmed.substr(level)))};
  } else if (trimmed.starts_with("> ")) {
    block = {BlockKind::Quote, 0, inlineSpans(trimmed.substr(2))};
  } else {
    block = {BlockKind::Paragraph, 0, inlineSpans(trimmed)};
  }
  return true;
}

std::vector<Block> readBody(std::string_view body, std::string_view format) {
  const bool markdown = format != "txt";
  const std::string clean = cleanText(body);
  std::vector<Block> blocks;
  // This view points into the cleaned copy, which must stay alive and unchanged for the whole
  // loop. The blocks own their strings, so they outlast it.
  std::string_view rest = clean;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (markdown) {
      if (Block block; readMarkdownLine(line, block)) blocks.push_back(std::move(block));
    } else if (!trimSpace(line).empty()) {
      blocks.push_back(paragraphOf(line));
    }
  }
  return blocks;
}

// The chapter's index and part are not set here: the text does not hold them, and the compile
// fills them in from its plan.
Chapter readChapterText(std::string_view text, std::string_view format) {
  SplitDocumentView doc = splitDocView(text, format);
  Chapter chapter;
  chapter.title = std::string(trimSpace(cleanText(doc.title)));
  chapter.blocks = readBody(doc.body, format);
  return chapter;
}

}  // namespace oak::compile
