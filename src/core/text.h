#pragma once
// Text helpers every module uses: Unicode white space over UTF-8 bytes,
// trimming, and ASCII lower case.
#include <cstddef>
#include <string>
#include <string_view>

namespace oak {

// White space as Unicode defines it (the same set the interface uses).
bool isUnicodeSpace(char32_t c);
std::string_view trimSpace(std::string_view text);

// The byte-level pieces, for code that scans long texts itself. Bytes that
// are not valid UTF-8 are never white space.
bool isAsciiSpace(unsigned char b);
// The length of the white-space character outside ASCII that starts at
// `at`, or 0.
std::size_t wideSpaceLength(std::string_view s, std::size_t at);

std::string lowerASCII(std::string_view text);

}  // namespace oak
