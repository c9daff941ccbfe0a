#pragma once
// The per-project trash: .trash/index.json lists the entries, .trash/items
// holds one stored file per entry.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "core/services.h"
#include "documents/doc_files.h"
#include "store/book_files.h"

namespace oak {

BookPath trashIndexPath(const fs::path& project);
BookPath trashItemsFolder(const fs::path& project);

// The number of an identifier: the rest after "trash-" (or the whole text
// without that prefix) as a signed decimal integer; 0 when it is not one.
std::int64_t trashSeq(std::string_view id);

// "trash-" and one more than the highest number in use (at least 1).
std::string nextTrashID(const std::vector<TrashItem>& items);

// What the trash list shows for a document of that kind and content.
std::string docTitle(std::string_view kind, const std::string& filename, std::string_view content);

// A stored file that no entry names (a deletion cut short between its move
// and its index write, a damaged index) is listed again under this kind
// and title unless it is a chapter; it goes back into `recovered` at the
// book's top level.
inline constexpr std::string_view kRecoveredKind = "recovered";
inline constexpr std::string_view kRecoveredTitle = "Recovered item";
// A listing takes in at most this many such files; the next one goes on.
inline constexpr std::size_t kStraysPerListing = 500;

// The trash operations. Changes to a trash take turns under
// services.trashMu; a document put back takes its name in services.moves,
// like a promotion.
Status deleteChapter(Services& services, const std::string& path, const std::string& filename);
Status deleteScene(Services& services, const std::string& path, const std::string& filename);
Status deleteCharacter(Services& services, const std::string& path, const std::string& filename);
Status deleteCodexEntry(Services& services, const std::string& path, const std::string& filename);
// Any other kind: a board item whose payload the interface keeps.
Status deleteItem(Services& services, const std::string& path, const std::string& kind,
                  const std::string& title, const std::string& payload);
Result<std::vector<TrashItem>> listTrash(Services& services, const std::string& path);
Result<RestoreResult> restoreTrashItem(Services& services, const std::string& path,
                                       const std::string& id);
// A board item's stored text, left in the trash: the interface puts it
// back into its board first and discards the entry after.
Result<RestoreResult> readTrashItem(Services& services, const std::string& path,
                                    const std::string& id);
Status discardTrashItem(Services& services, const std::string& path, const std::string& id);
Status emptyTrash(Services& services, const std::string& path);

}  // namespace oak
