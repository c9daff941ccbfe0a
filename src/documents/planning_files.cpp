// Where the planning and world files live. Their content belongs to the
// interface: it is stored unchanged, never parsed here, and returned whole
// unless it holds more items than the interface reads.
#include "documents/planning_files.h"

#include "core/json.h"
#include "documents/board_item_cap.h"
#include "documents/board_kinds.h"
#include "documents/doc_files.h"
#include "documents/text_form.h"
#include "store/seeds.h"

namespace oak {

namespace {

BookPath worldFolder(const fs::path& project) { return bookRoot(project) / "worldbuilding"; }
BookPath mapsFolder(const fs::path& project) { return worldFolder(project) / "maps"; }

using SeedFn = std::string (*)();

// A board file that was never written reads as its seed; nothing is created.
Result<std::string> readOrSeed(const BookPath& file, SeedFn seed) {
  auto text = readBookFile(file);
  if (!text && isNotFound(text.error())) return seed();
  return text;
}

Result<std::string> boardText(Result<std::string> read) {
  if (read) return boardTextForInterface(std::move(*read));
  return read;
}

// The ".json" files of a folder, exactly that letter case, sorted by name.
Result<std::vector<std::string>> listJsonNames(const BookPath& folder) {
  auto names = bookFileNames(folder);
  if (names)
    std::erase_if(*names, [](const std::string& name) { return !name.ends_with(".json"); });
  return names;
}

// The text members named by `keys` of a file's top-level object; "" for any
// other member, and for all of them when the file cannot be read (a link,
// not a regular file, over the read cap) or holds no object.
std::vector<std::string> textMembers(const BookPath& file, const std::vector<std::string>& keys) {
  std::vector<std::string> values(keys.size());
  auto text = readBookFile(file);
  if (!text) return values;
  auto content = parseJSON(*text);
  if (!content || !content->is_object()) return values;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto member = content->find(keys[i]);
    if (member != content->end() && member->is_string()) values[i] = member->get<std::string>();
  }
  return values;
}

// The two older world files; any other name is refused before a file is
// touched.
Result<SeedFn> worldFileSeed(const std::string& name) {
  if (name == "locations.json") return &locationsSeed;
  if (name == "lore.json") return &loreSeed;
  return fail("unknown worldbuilding file: " + quote(name));
}

}  // namespace

void to_json(Json& j, const EntryFields& v) {
  j = Json{{"filename", v.filename}, {"values", v.values}};
}

std::string mapImageMime(std::string_view extension) {
  std::string ext = lowerASCII(extension);
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".gif") return "image/gif";
  if (ext == ".webp") return "image/webp";
  if (ext == ".svg") return "image/svg+xml";
  return "application/octet-stream";
}

Result<std::string> readOutline(const std::string& path) {
  return boardText(readOrSeed(bookRoot(path) / "outline.json", &outlineSeed));
}

Status writeOutline(const std::string& path, const std::string& content) {
  return writeBookFile(bookRoot(path) / "outline.json", content);
}

Result<std::string> readNoteBoard(const std::string& path) {
  return boardText(readOrSeed(bookRoot(path) / "noteboard.json", &noteBoardSeed));
}

Status writeNoteBoard(const std::string& path, const std::string& content) {
  return writeBookFile(bookRoot(path) / "noteboard.json", content);
}

Result<std::vector<std::string>> listCharacters(const std::string& path) {
  return listJsonNames(docDir(path, "character"));
}

Result<std::string> readCharacter(const std::string& path, const std::string& filename) {
  return boardText(readNamed(docDir(path, "character"), filename));
}

Status writeCharacter(const std::string& path, const std::string& filename,
                      const std::string& content) {
  return writeNamed(docDir(path, "character"), filename, content, FolderRule::mustExist);
}

Result<std::vector<std::string>> listCodexEntries(const std::string& path) {
  return listJsonNames(docDir(path, "codex"));
}

Result<std::vector<EntryFields>> listEntryFields(const std::string& path, const std::string& kind,
                                                 const std::vector<std::string>& keys) {
  if (!boardKindOfDocument(kind)) return fail("unknown entry kind: " + quote(kind));
  BookPath folder = docDir(path, kind);
  auto names = listJsonNames(folder);
  if (!names) return fail(names.error());
  std::vector<EntryFields> entries;
  entries.reserve(names->size());
  for (std::string& name : *names) {
    std::vector<std::string> values = textMembers(folder / name, keys);
    entries.push_back({std::move(name), std::move(values)});
  }
  return entries;
}

Result<std::string> readCodexEntry(const std::string& path, const std::string& filename) {
  return boardText(readNamed(docDir(path, "codex"), filename));
}

Status writeCodexEntry(const std::string& path, const std::string& filename,
                       const std::string& content) {
  return writeNamed(docDir(path, "codex"), filename, content, FolderRule::create);
}

Result<std::string> readWorldFile(const std::string& path, const std::string& name) {
  auto seed = worldFileSeed(name);
  if (!seed) return fail(seed.error());
  return readOrSeed(worldFolder(path) / name, *seed);
}

Status writeWorldFile(const std::string& path, const std::string& name,
                      const std::string& content) {
  if (auto seed = worldFileSeed(name); !seed) return fail(seed.error());
  return writeBookFile(worldFolder(path) / name, content);
}

Result<std::string> readAtlas(const std::string& path) {
  return boardText(readOrSeed(worldFolder(path) / "atlas.json", &atlasSeed));
}

Status writeAtlas(const std::string& path, const std::string& content) {
  return writeNamed(worldFolder(path), "atlas.json", content, FolderRule::create);
}

Result<std::string> importMapImage(Services& services, const std::string& path) {
  auto chosen = services.shell().chooseOpenFile(
      {.title = "Choose a map image",
       .filters = {{"Images (*.png;*.jpg;*.jpeg;*.gif;*.webp;*.svg)",
                    "*.png;*.jpg;*.jpeg;*.gif;*.webp;*.svg"}}});
  if (!chosen) return fail(chosen.error());
  if (chosen->empty()) return std::string();
  auto bytes = readFile(*chosen);
  if (!bytes) return fail(bytes.error());

  BookPath maps = mapsFolder(path);
  if (auto made = makeBookFolders(maps); !made) return fail(made.error());
  auto [stem, ext] = splitExtension(fs::path(*chosen).filename().string());
  auto name = availableName(maps, "map-" + slugify(stem) + lowerASCII(ext));
  if (!name) return fail(name.error());
  if (auto written = writeBookFile(maps / *name, *bytes); !written) return fail(written.error());
  return *name;
}

Result<std::string> readMapImage(const std::string& path, const std::string& filename) {
  return readNamed(mapsFolder(path), filename);
}

Result<std::string> importNotesText(Services& services) {
  auto chosen = services.shell().chooseOpenFile(
      {.title = "Choose a notes file",
       .filters = {{"Text files (*.txt;*.md;*.markdown;*.csv)", "*.txt;*.md;*.markdown;*.csv"}}});
  if (!chosen) return fail(chosen.error());
  if (chosen->empty()) return std::string();
  return readFile(*chosen);
}

}  // namespace oak
