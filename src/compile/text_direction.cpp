/*
 * Finds the direction of a text from its first strongly directional character, passing over
 * digits, spaces and punctuation. Spans are tried in order until one decides; when none does, the
 * result is neutral.
 */
#include "compile/text_direction.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace oak::compile {

Direction textDirection(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t i = 0;
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    // Malformed UTF-8 gives a negative value, but U8_NEXT has already advanced the index, so the
    // loop still ends.
    if (c < 0) continue;
    switch (u_charDirection(c)) {
      case U_LEFT_TO_RIGHT:
        return Direction::LeftToRight;
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC:
        return Direction::RightToLeft;
      default:
        break;
    }
  }
  return Direction::Neutral;
}

Direction spansDirection(const std::vector<Span>& spans) {
  for (const Span& span : spans)
    if (Direction direction = textDirection(span.text); direction != Direction::Neutral)
      return direction;
  return Direction::Neutral;
}

}  // namespace oak::compile
