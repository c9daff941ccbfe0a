#pragma once
// A board file may hold millions of items; the interface reads at most
// `boardItemCap` of them (list elements of any kind, at any depth) and opens
// a file holding more read-only. The text it is sent is cut to match, so a
// vast file never crosses into the page whole.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace oak {

inline constexpr std::size_t boardItemCap = 20000;

// The text's prefix up to its `cap`th item with its open lists and objects
// closed, when it holds more; nullopt when it holds no more. Text that is no
// JSON is cut alike, for the reader to refuse.
std::optional<std::string> prefixWithinCap(std::string_view text, std::size_t cap);

// What the interface is sent of a board file: one item past the cap is kept,
// so that it still sees the file is over it.
std::string boardTextForInterface(std::string text);

}  // namespace oak
