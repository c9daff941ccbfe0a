#pragma once
// A fingerprint of a document's bytes, to tell whether a file still holds
// what was read or written before (a replace's preview, a change write).
#include <string>
#include <string_view>

namespace oak {

// The bytes' length and their SHA-1; only compared, never stored.
std::string contentStamp(std::string_view bytes);

}  // namespace oak
