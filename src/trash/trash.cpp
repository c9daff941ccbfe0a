#include "trash/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <functional>
#include <limits>
#include <set>

#include "core/json.h"
#include "documents/text_form.h"

namespace oak {

BookPath trashIndexPath(const fs::path& project) {
  return bookRoot(project) / ".trash" / "index.json";
}
BookPath trashItemsFolder(const fs::path& project) {
  return bookRoot(project) / ".trash" / "items";
}

std::int64_t trashSeq(std::string_view id) {
  if (id.starts_with("trash-")) id.remove_prefix(6);
  // A leading "+" is allowed, but only directly before a digit.
  if (id.starts_with('+') && id.size() > 1 && id[1] != '-') id.remove_prefix(1);
  std::int64_t n = 0;
  auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), n);
  if (error != std::errc() || end != id.data() + id.size()) return 0;
  return n;
}

namespace {

// Unsigned, so that an index holding the largest number still gets a
// distinct next one instead of an overflow.
std::uint64_t nextTrashNumber(const std::vector<TrashItem>& items) {
  std::int64_t highest = 0;
  for (const TrashItem& item : items) highest = std::max(highest, trashSeq(item.id));
  return static_cast<std::uint64_t>(highest) + 1;
}

std::string trashID(std::uint64_t number) { return "trash-" + std::to_string(number); }

}  // namespace

std::string nextTrashID(const std::vector<TrashItem>& items) {
  return trashID(nextTrashNumber(items));
}

std::string docTitle(std::string_view kind, const std::string& filename, std::string_view content) {
  std::string title;
  if (kind == "codex" || kind == "character") {
    auto doc = parseJSON(content);
    const char* key = kind == "codex" ? "title" : "name";
    if (doc && doc->is_object()) {
      auto it = doc->find(key);
      if (it != doc->end() && it->is_string()) title = it->get<std::string>();
    }
  } else {
    title = splitDoc(content, formatOfFile(filename)).title;
  }
  return title.empty() ? splitExtension(filename).first : title;
}

namespace {

bool isDocumentKind(std::string_view kind) {
  return kind == "chapter" || kind == "scene" || kind == "character" || kind == "codex";
}

// Kinds the backend puts back by itself, as a file in a folder.
bool isFileKind(std::string_view kind) { return isDocumentKind(kind) || kind == kRecoveredKind; }

BookPath restoreFolder(const fs::path& project, std::string_view kind) {
  return kind == kRecoveredKind ? bookRoot(project) / "recovered" : docDir(project, kind);
}

struct TrashIndex {
  std::vector<TrashItem> items;
  // The file is there but could not be read or decoded.
  bool damaged = false;
};

TrashIndex readTrashIndex(const fs::path& project) {
  auto text = readBookFile(trashIndexPath(project));
  if (!text) return {{}, !isNotFound(text.error())};
  auto index = parseJSON(*text);
  if (!index || !index->is_object()) return {{}, true};
  auto list = index->find("items");
  if (list == index->end() || list->is_null()) return {};
  if (!list->is_array()) return {{}, true};
  TrashIndex out;
  for (const Json& entry : *list) {
    auto item = decodeTrashItem(entry);
    if (!item) return {{}, true};
    out.items.push_back(std::move(*item));
  }
  return out;
}

Status writeTrashIndex(const fs::path& project, const std::vector<TrashItem>& items) {
  Json list = Json::array();
  for (TrashItem item : items) {
    item.projectPath.clear();  // filled in only when listed
    list.push_back(item);
  }
  Json index = Json::object();
  index["version"] = 1;
  index["items"] = std::move(list);
  return writeBookFile(trashIndexPath(project), encodeJSON(index));
}

// "index.json.damaged-<stamp>": no colons, which FAT, exFAT and many
// shares refuse in a name.
std::string damagedName(int n) {
  std::string stamp = nowStamp();
  std::replace(stamp.begin(), stamp.end(), ':', '-');
  std::string name = "index.json.damaged-" + stamp;
  return n == 1 ? name : name + "-" + std::to_string(n);
}

// A hard link where the file system has them, else a rename that never
// replaces a file already there.
int keepAs(int folder, const std::string& candidate) {
  if (::linkat(folder, "index.json", folder, candidate.c_str(), 0) == 0) {
    ::unlinkat(folder, "index.json", 0);
    return 0;
  }
  if (errno == EEXIST) return EEXIST;
  if (::renameat2(folder, "index.json", folder, candidate.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  struct stat info {};
  if (::fstatat(folder, candidate.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return ::renameat(folder, "index.json", folder, candidate.c_str()) == 0 ? 0 : errno;
}

// Moves a damaged index aside, never over an earlier one, so the entries it
// held can still be found by hand.
Status keepDamagedIndex(const fs::path& project) {
  BookPath index = trashIndexPath(project);
  auto folder = openBookFolder(index.parent());
  if (!folder) return wrap("could not keep the damaged trash index: ", folder.error());
  for (int n = 1;; ++n) {
    std::string candidate = damagedName(n);
    int err = keepAs(folder->get(), candidate);
    if (err == 0) return {};
    if (err != EEXIST) {
      return wrap("could not keep the damaged trash index: ",
                  systemError("rename", (index.parent().full() / candidate).string(), err));
    }
  }
}

// The entries before a change that adds or drops some. A damaged index
// counts as empty, once its file is safely aside.
Result<std::vector<TrashItem>> indexForChange(const fs::path& project) {
  TrashIndex index = readTrashIndex(project);
  if (index.damaged) {
    if (auto kept = keepDamagedIndex(project); !kept) return fail(kept.error());
  }
  return std::move(index.items);
}

// A new entry's identifier and stored name. A stored file left without its
// entry (an index write that failed, a damaged index) keeps its name: the
// number moves on rather than replace it.
Result<TrashItem> newEntry(const fs::path& project, const std::vector<TrashItem>& items,
                           const std::function<std::string(const std::string&)>& storedName) {
  for (std::uint64_t number = nextTrashNumber(items);; ++number) {
    TrashItem entry;
    entry.id = trashID(number);
    entry.stored = storedName(entry.id);
    auto taken = existsInBook(trashItemsFolder(project) / entry.stored);
    if (!taken) return fail(taken.error());
    if (!*taken) return entry;
  }
}

Status trashDoc(std::mutex& trashMu, const fs::path& project, std::string_view kind,
                const std::string& filename) {
  if (auto name = safeName(filename); !name) return fail(name.error());
  std::lock_guard lock(trashMu);
  if (auto made = makeBookFolders(trashItemsFolder(project)); !made) return made;
  BookPath source = docDir(project, kind) / filename;
  std::string title = splitExtension(filename).first;
  if (auto content = readBookFile(source)) title = docTitle(kind, filename, *content);

  auto items = indexForChange(project);
  if (!items) return fail(items.error());
  auto entry =
      newEntry(project, *items, [&](const std::string& id) { return id + "-" + filename; });
  if (!entry) return fail(entry.error());
  if (auto moved = moveFile(source, trashItemsFolder(project) / entry->stored); !moved) {
    return moved;
  }
  entry->kind = kind;
  entry->filename = filename;
  entry->title = std::move(title);
  entry->deletedAt = nowStamp();
  items->push_back(std::move(*entry));
  return writeTrashIndex(project, *items);
}

// The index is project content that travels with the folder: a stored name
// must stay a bare name inside .trash/items.
Result<BookPath> storedFile(const fs::path& project, const TrashItem& entry) {
  auto name = safeName(entry.stored);
  if (!name) return fail(name.error());
  return trashItemsFolder(project) / *name;
}

void removeStoredFile(const fs::path& project, const TrashItem& entry) {
  if (auto file = storedFile(project, entry)) (void)removeBookFile(*file);
}

// An entry can outlive its stored file (removed by hand, or by another
// program): say so instead of a bare "no such file".
Error storedFileMissing(const TrashItem& entry) {
  std::string what = entry.title.empty() ? entry.filename : entry.title;
  return Error{"the trashed copy of “" + what +
                   "” is missing from the trash folder, so it can’t be restored. Discard it to "
                   "take it off the list",
               std::make_error_code(std::errc::no_such_file_or_directory)};
}

Result<BookPath> existingStoredFile(const fs::path& project, const TrashItem& entry) {
  auto source = storedFile(project, entry);
  if (!source) return fail(source.error());
  auto there = existsInBook(*source);
  if (!there) return fail(there.error());
  if (!*there) return fail(storedFileMissing(entry));
  return source;
}

Result<std::string> restoreDocument(DocumentMoves& moves, const fs::path& project,
                                    const TrashItem& entry) {
  auto source = existingStoredFile(project, entry);
  if (!source) return fail(source.error());
  auto wanted = safeName(entry.filename);
  if (!wanted) return fail(wanted.error());
  BookPath folder = restoreFolder(project, entry.kind);
  if (auto made = makeBookFolders(folder); !made) return fail(made.error());
  return moves.moveToFreeName(*source, folder, *wanted);
}

Result<std::string> readBoardItem(const fs::path& project, const TrashItem& entry) {
  auto source = storedFile(project, entry);
  if (!source) return wrap("could not read the trashed item: ", source.error());
  auto content = readBookFile(*source);
  if (!content && isNotFound(content.error())) return fail(storedFileMissing(entry));
  if (!content) return wrap("could not read the trashed item: ", content.error());
  return content;
}

// "trash-12-chapter-03.md" was "chapter-03.md"; any other name is kept whole.
std::string nameBeforeTrash(const std::string& stored) {
  if (!stored.starts_with("trash-")) return stored;
  std::size_t dash = stored.find('-', 6);
  if (dash == std::string::npos || trashSeq(std::string_view(stored).substr(0, dash)) <= 0) {
    return stored;
  }
  std::string original = stored.substr(dash + 1);
  return safeName(original) ? original : stored;
}

// An entry for a stored file found without one: a Markdown or text file is
// taken for a chapter, titled from its content; anything else goes back as
// it is, so nothing is lost whatever it was.
TrashItem strayEntry(const fs::path& project, const std::string& stored, std::uint64_t number) {
  TrashItem entry;
  entry.id = trashID(number);
  entry.filename = nameBeforeTrash(stored);
  entry.deletedAt = nowStamp();
  entry.stored = stored;
  if (isDocumentName(entry.filename)) {
    entry.kind = "chapter";
    auto content = readBookFile(trashItemsFolder(project) / stored);
    entry.title = content ? docTitle(entry.kind, entry.filename, *content)
                          : splitExtension(entry.filename).first;
  } else {
    entry.kind = kRecoveredKind;
    entry.title = kRecoveredTitle;
  }
  return entry;
}

// Regular files in .trash/items that no entry names, up to a listing's
// share; our own half-written temporary files and odd names are not ours
// to list.
std::vector<std::string> strayFiles(const fs::path& project, const std::vector<TrashItem>& items) {
  auto names = bookFileNames(trashItemsFolder(project));
  if (!names) return {};
  std::set<std::string_view> named;
  for (const TrashItem& item : items) named.insert(item.stored);
  std::vector<std::string> strays;
  for (std::string& name : *names) {
    if (strays.size() == kStraysPerListing) break;
    if (!named.contains(name) && safeName(name)) strays.push_back(std::move(name));
  }
  return strays;
}

// The index's entries, and an entry of its own for each stray file, written
// into the index. When that cannot be written the strays wait for the next
// listing.
std::vector<TrashItem> withStraysTakenIn(const fs::path& project, TrashIndex index) {
  std::vector<std::string> strays = strayFiles(project, index.items);
  if (strays.empty()) return std::move(index.items);
  if (index.damaged && !keepDamagedIndex(project)) return std::move(index.items);
  std::vector<TrashItem> items = index.items;
  std::uint64_t number = nextTrashNumber(items);
  for (const std::string& stored : strays) items.push_back(strayEntry(project, stored, number++));
  if (!writeTrashIndex(project, items)) return std::move(index.items);
  return items;
}

std::vector<TrashItem>::iterator findEntry(std::vector<TrashItem>& items, const std::string& id) {
  return std::find_if(items.begin(), items.end(),
                      [&](const TrashItem& item) { return item.id == id; });
}

}  // namespace

Status deleteChapter(Services& services, const std::string& path, const std::string& filename) {
  return trashDoc(services.trashMu, path, "chapter", filename);
}

Status deleteScene(Services& services, const std::string& path, const std::string& filename) {
  return trashDoc(services.trashMu, path, "scene", filename);
}

Status deleteCharacter(Services& services, const std::string& path, const std::string& filename) {
  return trashDoc(services.trashMu, path, "character", filename);
}

Status deleteCodexEntry(Services& services, const std::string& path, const std::string& filename) {
  return trashDoc(services.trashMu, path, "codex", filename);
}

Status deleteItem(Services& services, const std::string& path, const std::string& kind,
                  const std::string& title, const std::string& payload) {
  if (isDocumentKind(kind)) return fail(quote(kind) + " is a document kind; use its Delete method");
  if (trimSpace(kind).empty()) return fail("a trashed item needs a kind");
  std::lock_guard lock(services.trashMu);
  if (auto made = makeBookFolders(trashItemsFolder(path)); !made) return made;
  auto items = indexForChange(path);
  if (!items) return fail(items.error());
  auto entry = newEntry(path, *items, [](const std::string& id) { return id + ".json"; });
  if (!entry) return fail(entry.error());
  if (auto written = writeBookFile(trashItemsFolder(path) / entry->stored, payload); !written) {
    return written;
  }
  entry->kind = kind;
  entry->title = trimSpace(title);
  entry->deletedAt = nowStamp();
  items->push_back(std::move(*entry));
  return writeTrashIndex(path, *items);
}

Result<std::vector<TrashItem>> listTrash(Services& services, const std::string& path) {
  std::lock_guard lock(services.trashMu);
  std::vector<TrashItem> items = withStraysTakenIn(path, readTrashIndex(path));
  for (TrashItem& item : items) item.projectPath = path;
  std::stable_sort(items.begin(), items.end(), [](const TrashItem& a, const TrashItem& b) {
    return trashSeq(a.id) > trashSeq(b.id);
  });
  return items;
}

Result<RestoreResult> restoreTrashItem(Services& services, const std::string& path,
                                       const std::string& id) {
  std::lock_guard lock(services.trashMu);
  std::vector<TrashItem> items = readTrashIndex(path).items;
  auto entry = findEntry(items, id);
  if (entry == items.end()) return fail("that item is no longer in the trash");
  TrashItem restored = *entry;
  RestoreResult result{restored.kind, "", ""};
  if (isFileKind(restored.kind)) {
    auto name = restoreDocument(services.moves, path, restored);
    if (!name) return fail(name.error());
    result.filename = std::move(*name);
  } else {
    auto content = readBoardItem(path, restored);
    if (!content) return fail(content.error());
    result.content = std::move(*content);
  }
  items.erase(entry);
  if (auto written = writeTrashIndex(path, items); !written) return fail(written.error());
  // Only once the entry is gone: a failed index write must not cost the
  // writer an item that the interface never got back.
  if (!isFileKind(restored.kind)) removeStoredFile(path, restored);
  return result;
}

Result<RestoreResult> readTrashItem(Services& services, const std::string& path,
                                    const std::string& id) {
  std::lock_guard lock(services.trashMu);
  std::vector<TrashItem> items = readTrashIndex(path).items;
  auto entry = findEntry(items, id);
  if (entry == items.end()) return fail("that item is no longer in the trash");
  if (isFileKind(entry->kind)) {
    return fail(quote(entry->kind) + " goes back as a file; use RestoreTrashItem");
  }
  auto content = readBoardItem(path, *entry);
  if (!content) return fail(content.error());
  return RestoreResult{entry->kind, "", std::move(*content)};
}

Status discardTrashItem(Services& services, const std::string& path, const std::string& id) {
  std::lock_guard lock(services.trashMu);
  std::vector<TrashItem> items = readTrashIndex(path).items;
  auto entry = findEntry(items, id);
  if (entry == items.end()) return {};
  TrashItem discarded = *entry;
  items.erase(entry);
  // The index first: a crash between the two leaves a stray stored file,
  // never an entry whose file is gone.
  if (auto written = writeTrashIndex(path, items); !written) return written;
  removeStoredFile(path, discarded);
  return {};
}

Status emptyTrash(Services& services, const std::string& path) {
  std::lock_guard lock(services.trashMu);
  // Emptying a trash never used is not an error: the folder is made as on
  // a first deletion.
  if (auto made = makeBookFolders(trashItemsFolder(path)); !made) return made;
  auto items = indexForChange(path);
  if (!items) return fail(items.error());
  if (auto written = writeTrashIndex(path, {}); !written) return written;
  for (const TrashItem& entry : *items) removeStoredFile(path, entry);
  return {};
}

}  // namespace oak
