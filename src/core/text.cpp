#include "core/text.h"

namespace oak {

namespace {

// The byte length of the white-space character that starts at `at`, or 0.
std::size_t spaceLength(std::string_view s, std::size_t at) {
  return isAsciiSpace(s[at]) ? 1 : wideSpaceLength(s, at);
}

}  // namespace

bool isAsciiSpace(unsigned char b) { return b == ' ' || static_cast<unsigned char>(b - 9) < 5; }

std::size_t wideSpaceLength(std::string_view s, std::size_t at) {
  auto next = [&](std::size_t i) {
    return at + i < s.size() ? static_cast<unsigned char>(s[at + i]) : 0;
  };
  switch (static_cast<unsigned char>(s[at])) {
    case 0xC2:  // U+0085, U+00A0
      return next(1) == 0x85 || next(1) == 0xA0 ? 2 : 0;
    case 0xE1:  // U+1680
      return next(1) == 0x9A && next(2) == 0x80 ? 3 : 0;
    case 0xE2:  // U+2000..U+200A, U+2028, U+2029, U+202F, U+205F
      if (next(1) == 0x80) {
        unsigned char c = next(2);
        return (c >= 0x80 && c <= 0x8A) || c == 0xA8 || c == 0xA9 || c == 0xAF ? 3 : 0;
      }
      return next(1) == 0x81 && next(2) == 0x9F ? 3 : 0;
    case 0xE3:  // U+3000
      return next(1) == 0x80 && next(2) == 0x80 ? 3 : 0;
    default:
      return 0;
  }
}

bool isUnicodeSpace(char32_t c) {
  switch (c) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view trimSpace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t length = spaceLength(text, begin);
    if (length == 0) break;
    begin += length;
  }
  // Bytes that are not white space end a run one by one, so the last one
  // marks the end.
  std::size_t end = begin;
  for (std::size_t at = begin; at < text.size();) {
    std::size_t length = spaceLength(text, at);
    if (length == 0) end = ++at;
    at += length;
  }
  return text.substr(begin, end - begin);
}

std::string lowerASCII(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace oak
