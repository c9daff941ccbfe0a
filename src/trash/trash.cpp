#include "trash/trash.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <functional>
#include <limits>

#include "documents/text_form.h"

namespace oak {

fs::path trashIndexPath(const fs::path& project) { return project / ".trash" / "index.json"; }
fs::path trashItemsFolder(const fs::path& project) { return project / ".trash" / "items"; }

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
    Json doc = Json::parse(content, nullptr, false);
    const char* key = kind == "codex" ? "title" : "name";
    if (doc.is_object()) {
      auto it = doc.find(key);
      if (it != doc.end() && it->is_string()) title = it->get<std::string>();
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

struct TrashIndex {
  std::vector<TrashItem> items;
  // The file is there but could not be read or decoded.
  bool damaged = false;
};

TrashIndex readTrashIndex(const fs::path& project) {
  auto text = readFile(trashIndexPath(project));
  if (!text) return {{}, !isNotFound(text.error())};
  Json index = Json::parse(*text, nullptr, false);
  if (!index.is_object()) return {{}, true};
  auto list = index.find("items");
  if (list == index.end() || list->is_null()) return {};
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
  return writeJSON(trashIndexPath(project), index);
}

// Moves a damaged index aside under index.json.damaged-<stamp>, never over
// an earlier one, so the entries it held can still be found by hand.
Status keepDamagedIndex(const fs::path& project) {
  fs::path index = trashIndexPath(project);
  std::string kept = index.string() + ".damaged-" + nowStamp();
  for (int n = 1;; ++n) {
    std::string candidate = n == 1 ? kept : kept + "-" + std::to_string(n);
    if (::link(index.c_str(), candidate.c_str()) == 0) {
      ::unlink(index.c_str());
      return {};
    }
    if (errno != EEXIST) {
      return wrap("could not keep the damaged trash index: ",
                  systemError("link", candidate, errno));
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
    fs::path candidate = trashItemsFolder(project) / entry.stored;
    std::error_code ec;
    fs::file_status status = fs::symlink_status(candidate, ec);
    if (status.type() == fs::file_type::not_found) return entry;
    if (ec) return fail(systemError("lstat", candidate.string(), ec));
  }
}

Status trashDoc(std::mutex& trashMu, const fs::path& project, std::string_view kind,
                const std::string& filename) {
  if (auto name = safeName(filename); !name) return fail(name.error());
  std::lock_guard lock(trashMu);
  if (auto made = makeFolders(trashItemsFolder(project)); !made) return made;
  fs::path source = docDir(project, kind) / filename;
  std::string title = splitExtension(filename).first;
  if (auto content = readFile(source)) title = docTitle(kind, filename, *content);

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
Result<fs::path> storedFile(const fs::path& project, const TrashItem& entry) {
  auto name = safeName(entry.stored);
  if (!name) return fail(name.error());
  return trashItemsFolder(project) / *name;
}

void removeStoredFile(const fs::path& project, const TrashItem& entry) {
  if (auto file = storedFile(project, entry)) {
    std::error_code ignored;
    fs::remove(*file, ignored);
  }
}

Result<std::string> restoreDocument(DocumentMoves& moves, const fs::path& project,
                                    const TrashItem& entry) {
  auto source = storedFile(project, entry);
  if (!source) return fail(source.error());
  auto wanted = safeName(entry.filename);
  if (!wanted) return fail(wanted.error());
  fs::path folder = docDir(project, entry.kind);
  if (auto made = makeFolders(folder); !made) return fail(made.error());
  return moves.moveToFreeName(*source, folder, *wanted);
}

Result<std::string> readBoardItem(const fs::path& project, const TrashItem& entry) {
  auto source = storedFile(project, entry);
  if (!source) return wrap("could not read the trashed item: ", source.error());
  auto content = readFile(*source);
  if (!content) return wrap("could not read the trashed item: ", content.error());
  return content;
}

std::vector<TrashItem>::iterator findEntry(std::vector<TrashItem>& items, const std::string& id) {
  return std::find_if(items.begin(), items.end(),
                      [&](const TrashItem& item) { return item.id == id; });
}

}  // namespace

Status Trash::deleteChapter(const std::string& path, const std::string& filename) {
  return trashDoc(mu_, path, "chapter", filename);
}

Status Trash::deleteScene(const std::string& path, const std::string& filename) {
  return trashDoc(mu_, path, "scene", filename);
}

Status Trash::deleteCharacter(const std::string& path, const std::string& filename) {
  return trashDoc(mu_, path, "character", filename);
}

Status Trash::deleteCodexEntry(const std::string& path, const std::string& filename) {
  return trashDoc(mu_, path, "codex", filename);
}

Status Trash::deleteItem(const std::string& path, const std::string& kind, const std::string& title,
                         const std::string& payload) {
  if (isDocumentKind(kind)) return fail(quote(kind) + " is a document kind; use its Delete method");
  if (trimSpace(kind).empty()) return fail("a trashed item needs a kind");
  std::lock_guard lock(mu_);
  if (auto made = makeFolders(trashItemsFolder(path)); !made) return made;
  auto items = indexForChange(path);
  if (!items) return fail(items.error());
  auto entry = newEntry(path, *items, [](const std::string& id) { return id + ".json"; });
  if (!entry) return fail(entry.error());
  if (auto written = writeFileAtomic(trashItemsFolder(path) / entry->stored, payload); !written) {
    return written;
  }
  entry->kind = kind;
  entry->title = trimSpace(title);
  entry->deletedAt = nowStamp();
  items->push_back(std::move(*entry));
  return writeTrashIndex(path, *items);
}

Result<std::vector<TrashItem>> Trash::listTrash(const std::string& path) {
  std::lock_guard lock(mu_);
  std::vector<TrashItem> items = readTrashIndex(path).items;
  for (TrashItem& item : items) item.projectPath = path;
  std::stable_sort(items.begin(), items.end(), [](const TrashItem& a, const TrashItem& b) {
    return trashSeq(a.id) > trashSeq(b.id);
  });
  return items;
}

Result<RestoreResult> Trash::restoreTrashItem(const std::string& path, const std::string& id) {
  std::lock_guard lock(mu_);
  std::vector<TrashItem> items = readTrashIndex(path).items;
  auto entry = findEntry(items, id);
  if (entry == items.end()) return fail("that item is no longer in the trash");
  TrashItem restored = *entry;
  RestoreResult result{restored.kind, "", ""};
  if (isDocumentKind(restored.kind)) {
    auto name = restoreDocument(moves_, path, restored);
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
  if (!isDocumentKind(restored.kind)) removeStoredFile(path, restored);
  return result;
}

Status Trash::discardTrashItem(const std::string& path, const std::string& id) {
  std::lock_guard lock(mu_);
  std::vector<TrashItem> items = readTrashIndex(path).items;
  auto entry = findEntry(items, id);
  if (entry == items.end()) return {};
  removeStoredFile(path, *entry);
  items.erase(entry);
  return writeTrashIndex(path, items);
}

Status Trash::emptyTrash(const std::string& path) {
  std::lock_guard lock(mu_);
  // Emptying a trash never used is not an error: the folder is made as on
  // a first deletion.
  if (auto made = makeFolders(trashItemsFolder(path)); !made) return made;
  auto items = indexForChange(path);
  if (!items) return fail(items.error());
  for (const TrashItem& entry : *items) removeStoredFile(path, entry);
  return writeTrashIndex(path, {});
}

}  // namespace oak
