#pragma once
// The text form of chapters and scenes: title and body in "md" or "txt",
// word counts, and the file names operations accept.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"
#include "core/text.h"

namespace oak {

struct SplitDocument {
  std::string title;
  std::string body;
};

// The same split as views into the text, for listings that only count.
struct SplitDocumentView {
  std::string_view title;
  std::string_view body;
};

SplitDocument splitDoc(std::string_view text, std::string_view format);
SplitDocumentView splitDocView(std::string_view text, std::string_view format);
std::string serializeDoc(std::string_view title, std::string_view body, std::string_view format);

// Maximal runs of characters that are not white space.
std::int64_t countWords(std::string_view text);

// "txt" for a name ending in ".txt" in any letter case, else "md".
std::string formatOfFile(std::string_view filename);

Result<std::string> safeName(const std::string& name);

}  // namespace oak
