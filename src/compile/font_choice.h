#pragma once
// The font a compile draws with, from those fontconfig knows: the chosen
// one, else the preset's, else the first installed of a fallback chain.
#include <string>
#include <string_view>

namespace oak::compile {

struct FontChoice {
  std::string family;
  std::string note;  // what the writer is told when the font asked for is missing
};

bool isFontInstalled(std::string_view family);
// `wanted` "" asks for the preset's font.
FontChoice chooseFont(std::string_view wanted, std::string_view preset);

}  // namespace oak::compile
