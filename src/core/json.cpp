#include "core/json.h"

#include <string>

namespace oak {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t utf8Length(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  unsigned char second = byte(at + 1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
    return 0;
  }
  return length;
}

// The value of a "\uXXXX" escape at `at`, or -1.
int escapedUnit(std::string_view text, std::size_t at) {
  if (text.substr(at, 2) != "\\u" || at + 6 > text.size()) return -1;
  int value = 0;
  for (char c : text.substr(at + 2, 4)) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

bool isHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Invalid UTF-8 and lone surrogate escapes become U+FFFD.
std::string wellFormedJSONText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '\\') {
      int unit = escapedUnit(text, at);
      if (isHighSurrogate(unit) && isLowSurrogate(escapedUnit(text, at + 6))) {
        out.append(text.substr(at, 12));
        at += 12;
      } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
        out += "\\ufffd";
        at += 6;
      } else {
        out.append(text.substr(at, 2));  // any other escape, "\\" included
        at += 2;
      }
      continue;
    }
    std::size_t length = utf8Length(text, at);
    if (length == 0) {
      out += kReplacement;
      at += 1;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

// The library recurses on nested values when copying or writing them, so a
// file of a few hundred kilobytes of brackets would exhaust the stack.
constexpr std::size_t kMaxJSONDepth = 512;

// Whether brackets outside strings nest deeper than kMaxJSONDepth. Exact for
// valid JSON; on invalid text the parser stops at the fault anyway.
bool nestsTooDeep(std::string_view text) {
  std::size_t depth = 0;
  bool tooDeep = false;
  walkOutsideStrings(text, [&](std::size_t at) {
    char c = text[at];
    if (c == '[' || c == '{') {
      tooDeep = ++depth > kMaxJSONDepth;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
    return !tooDeep;
  });
  return tooDeep;
}

}  // namespace

Result<Json> parseJSON(std::string_view text) {
  if (nestsTooDeep(text)) {
    return fail("nested more than " + std::to_string(kMaxJSONDepth) + " levels deep");
  }
  try {
    return Json::parse(wellFormedJSONText(text));
  } catch (const Json::parse_error& e) {
    std::string_view what = e.what();
    // "[json.exception.parse_error.101] parse error at line 1, …"
    if (auto tag = what.find("] "); what.starts_with("[json.") && tag != what.npos) {
      what.remove_prefix(tag + 2);
    }
    return fail(std::string(what));
  }
}

}  // namespace oak
