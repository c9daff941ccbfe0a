#pragma once
// Saving a chapter or scene by the edit alone. Each write answers a stamp
// issued for it; a change write applies its edit to the bytes of the write
// stamped, and only while the file is still the one that write left, so an
// edit never lands on a text it was not measured against.
#include <cstdint>
#include <string>

#include "core/result.h"

namespace oak {

// writeChapter and writeScene, answering the stamp of the write.
Result<std::string> writeChapterStamped(const std::string& path, const std::string& filename,
                                        const std::string& content);
Result<std::string> writeSceneStamped(const std::string& path, const std::string& filename,
                                      const std::string& content);

// What a change write answers when it leaves the file alone: the stamp is
// not the last write's (or was issued before a restart), the file changed
// since, or the offsets do not fall on its text.
inline constexpr std::string_view kChangeRefused = "";

// Replaces the UTF-16 units [from, to) of the text last written (as the page
// counts them) with `insert`; `kind` is "chapter" or "scene". Answers the new
// stamp, or kChangeRefused.
Result<std::string> writeDocumentChange(const std::string& path, const std::string& kind,
                                        const std::string& filename, const std::string& stamp,
                                        std::int64_t from, std::int64_t to,
                                        const std::string& insert);

}  // namespace oak
