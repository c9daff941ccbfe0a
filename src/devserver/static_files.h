#pragma once
// The interface files, served from one folder and never from outside it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace oak::devserver {

// The file an address path names inside root (canonical), or nothing when it
// is missing, not a regular file, or would lead outside root ("..", a
// symbolic link pointing elsewhere). "/" names index.html.
std::optional<std::filesystem::path> resolveStaticFile(const std::filesystem::path& root,
                                                       std::string_view urlPath);

std::string contentTypeOf(const std::filesystem::path& file);

}  // namespace oak::devserver
