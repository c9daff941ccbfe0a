#include "store/stale_temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "store/book_files.h"

namespace oak {

namespace {

constexpr const char* kWrittenFolders[] = {
    "",
    "manuscript",
    "manuscript/scenes",
    "characters",
    "worldbuilding",
    "worldbuilding/codex",
    "worldbuilding/maps",
    ".trash",
    ".trash/items",
    "recovered",
};

constexpr std::time_t kStaleSeconds = 60;

void removeStaleIn(const BookPath& folder, std::time_t staleBefore) {
  auto names = bookFileNames(folder);
  if (!names) return;
  auto opened = openBookFolder(folder);
  if (!opened) return;
  for (const std::string& name : *names) {
    struct stat info {};
    if (!isAtomicWriteTemp(name) ||
        ::fstatat(opened->get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    if (S_ISREG(info.st_mode) && info.st_mtime < staleBefore) {
      ::unlinkat(opened->get(), name.c_str(), 0);
    }
  }
}

}  // namespace

void removeStaleTempFiles(const fs::path& book) {
  const std::time_t staleBefore = std::time(nullptr) - kStaleSeconds;
  for (const char* folder : kWrittenFolders) removeStaleIn(bookRoot(book) / folder, staleBefore);
}

}  // namespace oak
