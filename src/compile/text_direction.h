#pragma once
// Which way a paragraph runs, told as a reader's "dir=auto" tells it: by its
// first strongly directed character.
#include <string_view>
#include <vector>

#include "compile/compiled_book.h"

namespace oak::compile {

enum class Direction { Neutral, LeftToRight, RightToLeft };

Direction textDirection(std::string_view text);
Direction spansDirection(const std::vector<Span>& spans);

}  // namespace oak::compile
