#include "documents/text_form.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace oak {

namespace {

// Decodes one code point at `at`; an invalid byte reads as itself, which is
// never white space.
char32_t decodeAt(std::string_view s, std::size_t at, std::size_t& length) {
  auto b = static_cast<unsigned char>(s[at]);
  length = 1;
  if (b < 0x80) return b;
  std::size_t extra = b >= 0xF8 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  if (extra == 0 || at + extra >= s.size()) return 0xFFFD;
  char32_t c = b & (0x3F >> extra);
  for (std::size_t i = 1; i <= extra; ++i) {
    auto next = static_cast<unsigned char>(s[at + i]);
    if ((next & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (next & 0x3F);
  }
  length = extra + 1;
  return c;
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

bool isUnicodeSpace(char32_t c) {
  switch (c) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view trimSpace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t length = 0;
    if (!isUnicodeSpace(decodeAt(text, begin, length))) break;
    begin += length;
  }
  // Scan forward to find the last non-space code point's end.
  std::size_t end = begin;
  for (std::size_t at = begin; at < text.size();) {
    std::size_t length = 0;
    char32_t c = decodeAt(text, at, length);
    at += length;
    if (!isUnicodeSpace(c)) end = at;
  }
  return text.substr(begin, end - begin);
}

SplitDocument splitDoc(std::string_view text, std::string_view format) {
  std::vector<std::string_view> lines = splitLines(text);
  auto titleLine = std::find_if(lines.begin(), lines.end(),
                                [](std::string_view line) { return !trimSpace(line).empty(); });
  if (titleLine == lines.end()) return {"", std::string(text)};

  std::string_view trimmed = trimSpace(*titleLine);
  std::string title;
  if (format == "txt") {
    title = trimmed;
  } else {
    if (trimmed.front() != '#') return {"", std::string(text)};
    std::size_t hashes = trimmed.find_first_not_of('#');
    title = trimSpace(hashes == std::string_view::npos ? "" : trimmed.substr(hashes));
  }

  auto first = titleLine + 1;
  if (first != lines.end() && trimSpace(*first).empty()) ++first;
  std::string body;
  for (auto line = first; line != lines.end(); ++line) {
    if (line != first) body += '\n';
    body += *line;
  }
  return {std::move(title), std::move(body)};
}

std::string serializeDoc(std::string_view title, std::string_view body, std::string_view format) {
  std::string_view trimmed = trimSpace(title);
  if (trimmed.empty()) return std::string(body);
  std::string out = format == "txt" ? "" : "# ";
  out += trimmed;
  out += "\n\n";
  out += body;
  return out;
}

std::int64_t countWords(std::string_view text) {
  std::int64_t words = 0;
  bool inWord = false;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 0;
    bool space = isUnicodeSpace(decodeAt(text, at, length));
    if (!space && !inWord) ++words;
    inWord = !space;
    at += length;
  }
  return words;
}

std::string formatOfFile(std::string_view filename) {
  if (filename.size() < 4) return "md";
  std::string ext(filename.substr(filename.size() - 4));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".txt" ? "txt" : "md";
}

Result<std::string> safeName(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name.front() == '.') {
    return fail("invalid filename: " + quote(name));
  }
  return name;
}

}  // namespace oak
