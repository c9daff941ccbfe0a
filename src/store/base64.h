#pragma once
// Standard Base64 with padding.
#include <optional>
#include <string>
#include <string_view>

namespace oak {

std::string base64Encode(std::string_view bytes);
// Nothing when the text is not valid standard Base64.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace oak
