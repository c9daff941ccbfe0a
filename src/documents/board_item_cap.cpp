#include "documents/board_item_cap.h"

#include <vector>

#include "core/json.h"

namespace oak {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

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
  std::optional<std::string> prefix;
  walkOutsideStrings(text, [&](std::size_t at) {
    char c = text[at];
    if (isBlank(c)) return true;
    bool startsItem =
        (listJustOpened && c != ']') || (c == ',' && !open.empty() && open.back() == '[');
    listJustOpened = false;
    if (startsItem && ++items > cap) {
      prefix = closedPrefix(text, at, open);
      return false;
    }
    if (c == '[' || c == '{') {
      open.push_back(c);
      listJustOpened = c == '[';
    } else if ((c == ']' || c == '}') && !open.empty()) {
      open.pop_back();
    }
    return true;
  });
  return prefix;
}

std::string boardTextForInterface(std::string text) {
  auto prefix = prefixWithinCap(text, boardItemCap + 1);
  return prefix ? std::move(*prefix) : std::move(text);
}

}  // namespace oak
