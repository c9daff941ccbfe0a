/*
 * Builds XML by appending to the caller's string. After open() the start tag stays unfinished so
 * attributes can still join it; the next open(), text() or close() finishes it, and a stack of
 * names supplies the end tags. Text and attribute values both go through appendEscaped, which
 * decodes one UTF-8 sequence at a time and leaves out what XML cannot carry.
 */
#include "compile/xml_writer.h"

#include <cstdint>

namespace oak::compile {

namespace {

// The length of the well-formed UTF-8 sequence at `text[i]` and its code
// point, or 0 when the bytes there are not one (overlong forms and encoded
// surrogates included).
std::size_t decodeUtf8(std::string_view text, std::size_t i, char32_t& codePoint) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[i + k]); };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    // `minimum` is the smallest code point that needs this many bytes. C0 80 decodes to 0, which
    // is below 0x80, so the check after the loop refuses it as overlong.
    length = 2, codePoint = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, codePoint = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, codePoint = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // Must come before the loop, which reads up to `length` bytes from `i`.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 starts as 3, then (3 << 6) | 0x29 gives 0xE9.
    codePoint = (codePoint << 6) | (byte(k) & 0x3F);
  }
  if (codePoint < minimum || codePoint > 0x10FFFF) return 0;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
  return length;
}

bool allowedInXml(char32_t c) {
  if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
  return c != 0xFFFE && c != 0xFFFF;
}

}  // namespace

void appendEscaped(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = 0;
    const std::size_t length = decodeUtf8(text, i, c);
    if (length == 0) {  // not UTF-8: skip the one byte
      ++i;
      continue;
    }
    if (allowedInXml(c)) {
      switch (c) {
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '&':
          out += "&amp;";
          break;
        case '"':
          out += "&quot;";
          break;
        case '\'':
          out += "&apos;";
          break;
        // Kept as references: a parser would fold a literal one in an attribute
        // into a space, and a literal return into a line feed anywhere.
        case '\t':
          out += "&#9;";
          break;
        case '\n':
          out += "&#10;";
          break;
        case '\r':
          out += "&#13;";
          break;
        default:
          out.append(text.substr(i, length));
      }
    }
    // A well-formed but forbidden character is passed over here whole, with nothing written for
    // it.
    i += length;
  }
}

void XmlWriter::declaration() { out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"; }

XmlWriter& XmlWriter::open(std::string_view name) {
  endStartTag();
  out_ += '<';
  out_ += name;
  open_.emplace_back(name);
  inStartTag_ = true;
  return *this;
}

XmlWriter& XmlWriter::attribute(std::string_view name, std::string_view value) {
  // Once the start tag is finished an attribute would land in the element's content, so it is
  // dropped silently.
  if (!inStartTag_) return *this;
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  appendEscaped(out_, value);
  out_ += '"';
  return *this;
}

XmlWriter& XmlWriter::text(std::string_view text) {
  endStartTag();
  appendEscaped(out_, text);
  return *this;
}

XmlWriter& XmlWriter::close() {
  if (open_.empty()) return *this;
  // Still inside the start tag means no child and no text() call came. Even text("") finishes the
  // tag, so that element closes as <x></x>.
  if (inStartTag_) {
    out_ += "/>";
    inStartTag_ = false;
  } else {
    out_ += "</";
    out_ += open_.back();
    out_ += '>';
  }
  open_.pop_back();
  return *this;
}

void XmlWriter::closeAll() {
  while (!open_.empty()) close();
}

void XmlWriter::endStartTag() {
  if (!inStartTag_) return;
  out_ += '>';
  inStartTag_ = false;
}

}  // namespace oak::compile
