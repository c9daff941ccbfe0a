/*
 * Builds the word count line and the page header as plain strings, keeping no state between calls.
 */
#include "compile/manuscript_text.h"

#include <string_view>

namespace oak::compile {

namespace {

std::string withThousands(std::int64_t value) {
  std::string digits = std::to_string(value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // For 85300 the comma falls at i = 2, where three digits are left.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string aboutWords(std::int64_t words) {
  if (words < 0) words = 0;
  // Halves round up: 85,250 gives 85,300 and 85,249 gives 85,200.
  const std::int64_t shown = words < 50 ? words : (words + 50) / 100 * 100;
  return "about " + withThousands(shown) + (shown == 1 ? " word" : " words");
}

std::string runningHeader(const BookInfo& info, int page) {
  std::string out;
  for (std::string_view piece :
       {std::string_view(info.surname), std::string_view(info.shortTitle)}) {
    if (!piece.empty()) out.append(piece).append(" / ");
  }
  return out + std::to_string(page);
}

}  // namespace oak::compile
