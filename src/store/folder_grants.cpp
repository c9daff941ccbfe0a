#include "store/folder_grants.h"

#include <cstdlib>

#include "store/base64.h"

namespace oak {

namespace {

// A relative $XDG_CONFIG_HOME is not valid and is passed over.
Result<fs::path> configFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && fs::path(xdg).is_absolute()) return fs::path(xdg);
  const char* home = std::getenv("HOME");
  if (!home || *home == '\0') return fail("neither $XDG_CONFIG_HOME nor $HOME is defined");
  return fs::path(home) / ".config";
}

}  // namespace

Result<fs::path> appConfigFolder() {
  auto folder = configFolder();
  if (!folder) return fail(folder.error());
  return *folder / "com.oakscribe";
}

Result<fs::path> bookmarksPath() {
  auto folder = appConfigFolder();
  if (!folder) return fail(folder.error());
  return *folder / "bookmarks.json";
}

FolderGrants loadBookmarks() {
  FolderGrants grants;
  auto path = bookmarksPath();
  if (!path) return grants;
  auto text = readFile(*path);
  if (!text) return grants;
  Json file = Json::parse(*text, nullptr, false);
  if (!file.is_object()) return grants;
  for (const auto& [folder, data] : file.items()) {
    if (!data.is_string()) continue;
    if (auto bytes = base64Decode(data.get<std::string>())) grants[folder] = std::move(*bytes);
  }
  return grants;
}

void saveBookmarks(const FolderGrants& grants) {
  auto path = bookmarksPath();
  if (!path || !makeFolders(path->parent_path())) return;
  Json file = Json::object();  // the map's order: keys sorted
  for (const auto& [folder, data] : grants) file[folder] = base64Encode(data);
  (void)writeJSON(*path, file);
}

GrantedFolders::GrantedFolders(std::shared_ptr<BookmarkPlatform> bookmarks)
    : bookmarks_(std::move(bookmarks)) {}

// The bookmark is made before the lock: only the file's load-change-save
// needs to be serialised.
void GrantedFolders::remember(const std::string& folder) {
  std::string path = cleanPath(folder).string();
  std::optional<std::string> data = bookmarks_->createBookmark(path);
  if (!data) return;
  std::lock_guard lock(mu_);
  FolderGrants grants = loadBookmarks();
  grants[path] = std::move(*data);
  saveBookmarks(grants);
  openedFolders_.insert(path);
}

void GrantedFolders::unlock(const std::string& folder) {
  std::lock_guard lock(mu_);
  std::string path = cleanPath(folder).string();
  if (openedFolders_.contains(path)) return;
  FolderGrants grants = loadBookmarks();
  auto entry = grants.find(path);
  if (entry == grants.end()) return;
  auto opened = bookmarks_->openBookmark(entry->second);
  if (!opened) {
    // Data that no longer resolves is dropped; the folder stays unmarked.
    grants.erase(entry);
    saveBookmarks(grants);
    return;
  }
  openedFolders_.insert(path);
  if (!opened->stale) return;
  // Renewed under the path looked up, even when the folder has moved.
  if (auto fresh = bookmarks_->createBookmark(opened->path)) {
    entry->second = std::move(*fresh);
    saveBookmarks(grants);
  }
}

}  // namespace oak
