#pragma once
// Saving a chapter or scene by the edit alone. Each write answers a stamp of
// the bytes it wrote; a change write applies its edit only to a file that
// still holds exactly those bytes, so an edit never lands on a text it was
// not measured against.
#include <cstdint>
#include <string>

#include "core/result.h"

namespace oak {

// writeChapter and writeScene, answering the stamp of what they wrote.
Result<std::string> writeChapterStamped(const std::string& path, const std::string& filename,
                                        const std::string& content);
Result<std::string> writeSceneStamped(const std::string& path, const std::string& filename,
                                      const std::string& content);

// What a change write answers when it leaves the file alone: the file is not
// the one stamped, or the offsets do not fall on its text.
inline constexpr std::string_view kChangeRefused = "";

// Replaces the UTF-16 units [from, to) of the text last written (as the page
// counts them) with `insert`; `kind` is "chapter" or "scene". Answers the new
// stamp, or kChangeRefused.
Result<std::string> writeDocumentChange(const std::string& path, const std::string& kind,
                                        const std::string& filename, const std::string& stamp,
                                        std::int64_t from, std::int64_t to,
                                        const std::string& insert);

}  // namespace oak
