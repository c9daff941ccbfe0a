#pragma once
// Stored map images served by address, so that the page loads a map as an
// image instead of as text through the bridge. The desktop window's scheme
// and the dev server answer the same way from here.
#include <string>
#include <string_view>

namespace oak {

// The address's path below the interface's origin. Its query names the book
// (`project`: the absolute folder path) and the image (`name`).
inline constexpr std::string_view kMapImagePath = "/api/map-image";

struct MapImageAnswer {
  int status = 200;
  std::string contentType;
  // The image's bytes; for any other status {"error": the reason}.
  std::string body;
};

// Reads only a regular file of the book's maps folder, within the file size
// cap: 404 when it is missing, 403 for a folder that is not a book, a refused
// name, a link or anything else refused; 400 when either is not given.
MapImageAnswer answerMapImage(const std::string& project, const std::string& name);

// A policy that keeps an image opened as a page of its own (an SVG) from
// running anything.
inline constexpr const char* kMapImagePolicy =
    "default-src 'none'; style-src 'unsafe-inline'; sandbox";

}  // namespace oak
