#pragma once
// The planning and world file operations: the outline, the note board,
// characters, codex entries, the world files, the atlas and its map images.
// Their content belongs to the interface and is stored unchanged.
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "core/result.h"
#include "core/services.h"

namespace oak {

// A listed character or codex entry with some text members of its content,
// in the order they were asked for.
struct EntryFields {
  std::string filename;
  std::vector<std::string> values;
  bool operator==(const EntryFields&) const = default;
};
void to_json(Json& j, const EntryFields& v);

Result<std::string> readOutline(const std::string& path);
Status writeOutline(const std::string& path, const std::string& content);
Result<std::string> readNoteBoard(const std::string& path);
Status writeNoteBoard(const std::string& path, const std::string& content);
Result<std::vector<std::string>> listCharacters(const std::string& path);
Result<std::string> readCharacter(const std::string& path, const std::string& filename);
Status writeCharacter(const std::string& path, const std::string& filename,
                      const std::string& content);
Result<std::vector<std::string>> listCodexEntries(const std::string& path);
// What a list shows of each entry of "character" or "codex", in one call:
// the files listCharacters or listCodexEntries give, each with the top-level
// text members named by `keys`. Read leniently, as the interface reads a
// sheet: a member that is missing or no text, and every member of a file
// that cannot be read or holds no JSON object, is "".
Result<std::vector<EntryFields>> listEntryFields(const std::string& path, const std::string& kind,
                                                 const std::vector<std::string>& keys);
Result<std::string> readCodexEntry(const std::string& path, const std::string& filename);
Status writeCodexEntry(const std::string& path, const std::string& filename,
                       const std::string& content);
Result<std::string> readWorldFile(const std::string& path, const std::string& name);
Status writeWorldFile(const std::string& path, const std::string& name, const std::string& content);
Result<std::string> readAtlas(const std::string& path);
Status writeAtlas(const std::string& path, const std::string& content);
// Asks for an image and copies it into the maps folder: its stored name, or
// "" when the writer cancels.
Result<std::string> importMapImage(Services& services, const std::string& path);
// A stored map image's bytes; served to the page by address (map_image_route.h).
Result<std::string> readMapImage(const std::string& path, const std::string& filename);
// Asks for a text file and answers its content, or "" when the writer
// cancels.
Result<std::string> importNotesText(Services& services);

// The media type of a stored map image, by its extension (any letter case).
std::string mapImageMime(std::string_view extension);

}  // namespace oak
