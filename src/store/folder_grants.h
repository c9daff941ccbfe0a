#pragma once
// Folder access grants: bookmark data for every folder the writer chose,
// kept in bookmarks.json under the user's configuration folder, so that a
// confined program can open those folders again in a later run.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "store/files.h"

namespace oak {

// The system's bookmark facility for one folder at a time. Where the system
// has none, nothing is ever created or resolved.
class BookmarkPlatform {
 public:
  struct Opened {
    std::string path;  // the folder the data resolved to, access started
    bool stale = false;
  };
  virtual ~BookmarkPlatform() = default;
  virtual std::optional<std::string> createBookmark(const std::string& folder) = 0;
  virtual std::optional<Opened> openBookmark(const std::string& data) = 0;
};

// Folder path -> bookmark data (raw bytes).
using FolderGrants = std::map<std::string, std::string>;

// <configuration folder>/com.oakscribe, the application's own settings; the
// configuration folder is $XDG_CONFIG_HOME, else $HOME/.config.
Result<fs::path> appConfigFolder();
// bookmarks.json in that folder.
Result<fs::path> bookmarksPath();
// Empty when the file is missing or unreadable; entries that do not decode
// are left out.
FolderGrants loadBookmarks();
// Errors are ignored: a lost grant only means asking for the folder again.
void saveBookmarks(const FolderGrants& grants);

// The grants of one run: a folder the writer chose is remembered, a
// remembered one is opened again before use. Owns the lock over
// bookmarks.json's load-change-save.
class GrantedFolders {
 public:
  explicit GrantedFolders(std::shared_ptr<BookmarkPlatform> bookmarks);
  void remember(const std::string& folder);
  void unlock(const std::string& folder);

 private:
  std::shared_ptr<BookmarkPlatform> bookmarks_;
  std::mutex mu_;
  std::set<std::string> openedFolders_;  // granted or restored in this run
};

}  // namespace oak
