#pragma once
// Reading JSON text that may come from other tools.
#include <string_view>

#include "core/records.h"
#include "core/result.h"

namespace oak {

// The decoder's description of a syntax error, without the library's tag.
// Files come from other tools too: invalid UTF-8 and lone surrogate escapes
// read as U+FFFD instead of failing the whole text. Values nested too
// deeply to handle safely fail like a syntax error.
Result<Json> parseJSON(std::string_view text);

}  // namespace oak
