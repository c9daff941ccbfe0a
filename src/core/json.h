#pragma once
// Reading JSON text that may come from other tools.
#include <cstddef>
#include <string_view>

#include "core/records.h"
#include "core/result.h"

namespace oak {

// The decoder's description of a syntax error, without the library's tag.
// Files come from other tools too: invalid UTF-8 and lone surrogate escapes
// read as U+FFFD instead of failing the whole text. Values nested too
// deeply to handle safely fail like a syntax error.
Result<Json> parseJSON(std::string_view text);

// Walks JSON text outside its strings: `visit(at)` sees each character
// there, the quote opening a string included, and never the string's
// contents. Stops when `visit` answers false or a string does not close.
template <class Visit>
void walkOutsideStrings(std::string_view text, Visit visit) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!visit(at)) return;
    if (text[at] != '"') continue;
    for (++at; at < text.size() && text[at] != '"'; ++at) {
      if (text[at] == '\\') ++at;  // an escaped quote does not end the string
    }
  }
}

}  // namespace oak
