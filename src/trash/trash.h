#pragma once
// The per-project trash: .trash/index.json lists the entries, .trash/items
// holds one stored file per entry. The operations themselves are App's.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "store/files.h"

namespace oak {

fs::path trashIndexPath(const fs::path& project);
fs::path trashItemsFolder(const fs::path& project);

// The number of an identifier: the rest after "trash-" (or the whole text
// without that prefix) as a signed decimal integer; 0 when it is not one.
std::int64_t trashSeq(std::string_view id);

// "trash-" and one more than the highest number in use (at least 1).
std::string nextTrashID(const std::vector<TrashItem>& items);

// What the trash list shows for a document of that kind and content.
std::string docTitle(std::string_view kind, const std::string& filename, std::string_view content);

}  // namespace oak
