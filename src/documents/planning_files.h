#pragma once
// The media type of a stored map image, by its extension (any letter case).
#include <string>
#include <string_view>

namespace oak {

std::string mapImageMime(std::string_view extension);

}  // namespace oak
