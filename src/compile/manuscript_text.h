#pragma once
// The texts a standard manuscript prints around the story, the same in every
// format that lays out pages.
#include <cstdint>
#include <string>

#include "compile/compiled_book.h"

namespace oak::compile {

// "about 85,300 words": rounded to the nearest hundred, with thousands
// separators; a text under fifty words gives its exact count.
std::string aboutWords(std::int64_t words);

// "Surname / Short title / 7", leaving out whichever of the first two is empty.
std::string runningHeader(const BookInfo& info, int page);

}  // namespace oak::compile
