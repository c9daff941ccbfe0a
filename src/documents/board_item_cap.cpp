#include "documents/board_item_cap.h"

#include <vector>

namespace oak {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The index of the quote closing the string that opens at `start`, or npos.
std::size_t stringEnd(std::string_view text, std::size_t start) {
  for (std::size_t at = start + 1; at < text.size(); ++at) {
    if (text[at] == '\\') ++at;
    else if (text[at] == '"') return at;
  }
  return std::string_view::npos;
}

std::string closedPrefix(std::string_view text, std::size_t at, const std::vector<char>& open) {
  std::string out(text.substr(0, at));
  for (auto it = open.rbegin(); it != open.rend(); ++it) out += *it == '[' ? ']' : '}';
  return out;
}

}  // namespace

std::optional<std::string> prefixWithinCap(std::string_view text, std::size_t cap) {
  std::vector<char> open;
  std::size_t items = 0;
  bool listJustOpened = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    char c = text[at];
    if (isBlank(c)) continue;
    bool startsItem = (listJustOpened && c != ']') || (c == ',' && !open.empty() && open.back() == '[');
    listJustOpened = false;
    if (startsItem && ++items > cap) return closedPrefix(text, at, open);
    if (c == '"') {
      at = stringEnd(text, at);
      if (at == std::string_view::npos) break;
    } else if (c == '[' || c == '{') {
      open.push_back(c);
      listJustOpened = c == '[';
    } else if ((c == ']' || c == '}') && !open.empty()) {
      open.pop_back();
    }
  }
  return std::nullopt;
}

std::string boardTextForInterface(std::string text) {
  auto prefix = prefixWithinCap(text, boardItemCap + 1);
  return prefix ? std::move(*prefix) : std::move(text);
}

}  // namespace oak
