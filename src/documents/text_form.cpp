#include "documents/text_form.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <tuple>

namespace oak {

namespace {

// Sixteen bytes at a time, for counting words over whole books.
using Bytes = unsigned char __attribute__((vector_size(16)));
using Flags = signed char __attribute__((vector_size(16)));  // lanes: -1 true, 0 false

Bytes load(const char* at) {
  Bytes b;
  std::memcpy(&b, at, sizeof b);
  return b;
}

bool anyLane(Flags flags) {
  std::uint64_t halves[2];
  std::memcpy(halves, &flags, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// Lanes where a white-space character outside ASCII begins: the same
// sequences as wideSpaceLength, given each lane's byte and the two after it.
Flags wideSpaceStarts(Bytes b0, Bytes b1, Bytes b2) {
  Flags latin = (b0 == 0xC2) & ((b1 == 0x85) | (b1 == 0xA0));
  Flags ogham = (b0 == 0xE1) & (b1 == 0x9A) & (b2 == 0x80);
  Flags general =
      (b0 == 0xE2) &
      (((b1 == 0x80) & (((b2 - 0x80) <= 0x0A) | (b2 == 0xA8) | (b2 == 0xA9) | (b2 == 0xAF))) |
       ((b1 == 0x81) & (b2 == 0x9F)));
  Flags ideographic = (b0 == 0xE3) & (b1 == 0x80) & (b2 == 0x80);
  return latin | ogham | general | ideographic;
}

// The place and length of the first white-space character outside ASCII at
// or after `from`; npos when there is none.
std::pair<std::size_t, std::size_t> findWideSpace(std::string_view text, std::size_t from) {
  const char* p = text.data();
  std::size_t at = from;
  // Skip whole blocks without one; the byte-wise search then finds it.
  for (; at + 18 <= text.size(); at += 16) {
    if (anyLane(wideSpaceStarts(load(p + at), load(p + at + 1), load(p + at + 2)))) break;
  }
  for (; at < text.size(); ++at) {
    if (std::size_t length = wideSpaceLength(text, at)) return {at, length};
  }
  return {std::string_view::npos, 0};
}

// Runs of bytes that are not ASCII white space, in a piece that follows
// white space (or begins the text): the places where such a byte follows
// white space.
std::int64_t asciiWords(std::string_view piece) {
  auto spaces = [](Bytes b) -> Flags { return (b == ' ') | ((b - 9) < 5); };
  auto sum = [](Flags counts) {
    std::int64_t total = 0;
    for (int lane = 0; lane < 16; ++lane) total += counts[lane];
    return total;
  };

  const char* p = piece.data();
  std::size_t n = piece.size();
  if (n == 0) return 0;
  std::int64_t words = !isAsciiSpace(p[0]);
  std::size_t at = 1;
  Flags counts{};
  int steps = 0;
  for (; at + 16 <= n; at += 16) {
    counts -= spaces(load(p + at - 1)) & ~spaces(load(p + at));
    if (++steps == 127) {  // a lane holds at most 127
      words += sum(counts);
      counts = Flags{};
      steps = 0;
    }
  }
  words += sum(counts);
  for (; at < n; ++at) words += isAsciiSpace(p[at - 1]) && !isAsciiSpace(p[at]);
  return words;
}

// The line that starts at `at` (without its line feed) and where the next
// one starts (npos after the last line).
std::pair<std::string_view, std::size_t> lineAt(std::string_view text, std::size_t at) {
  std::size_t end = text.find('\n', at);
  if (end == std::string_view::npos) return {text.substr(at), std::string_view::npos};
  return {text.substr(at, end - at), end + 1};
}

}  // namespace

SplitDocumentView splitDocView(std::string_view text, std::string_view format) {
  std::string_view trimmed;
  std::size_t next = 0;
  while (trimmed.empty()) {
    if (next == std::string_view::npos) return {"", text};
    auto [line, after] = lineAt(text, next);
    trimmed = trimSpace(line);
    next = after;
  }

  std::string_view title = trimmed;
  if (format != "txt") {
    // A Markdown title is a heading; prose first means no title.
    if (trimmed.front() != '#') return {"", text};
    std::size_t hashes = trimmed.find_first_not_of('#');
    title = hashes == std::string_view::npos ? "" : trimSpace(trimmed.substr(hashes));
  }

  // One empty line after the title belongs to the title.
  if (next != std::string_view::npos) {
    auto [line, after] = lineAt(text, next);
    if (trimSpace(line).empty()) next = after;
  }
  return {title, next == std::string_view::npos ? "" : text.substr(next)};
}

SplitDocument splitDoc(std::string_view text, std::string_view format) {
  SplitDocumentView doc = splitDocView(text, format);
  return {std::string(doc.title), std::string(doc.body)};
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
  // White space outside ASCII is rare: split the text at it and count each
  // piece by the ASCII rule.
  std::int64_t words = 0;
  std::size_t start = 0;
  for (auto [at, length] = findWideSpace(text, 0); at != std::string_view::npos;
       std::tie(at, length) = findWideSpace(text, start)) {
    words += asciiWords(text.substr(start, at - start));
    start = at + length;
  }
  return words + asciiWords(text.substr(start));
}

std::string formatOfFile(std::string_view filename) {
  if (filename.size() < 4) return "md";
  return lowerASCII(filename.substr(filename.size() - 4)) == ".txt" ? "txt" : "md";
}

namespace {

// A NUL cuts the name short where the system reads it ("a.md\0junk" would
// reach a.md); other control characters have no place in a file name.
bool hasControlCharacter(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

}  // namespace

Result<std::string> safeName(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name.front() == '.' ||
      hasControlCharacter(name)) {
    return fail("invalid filename: " + quote(name));
  }
  return name;
}

}  // namespace oak
