#pragma once
// What tells one version of a file from another without reading it. Files
// are written by renaming a new file into place, so a write changes the
// inode; size and time catch writes made in place by other programs.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "store/book_files.h"

namespace oak {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modifiedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};

// A regular file's identity; nothing for a link, a folder or a missing file.
std::optional<FileIdentity> identityAt(int folder, const std::string& name);
std::optional<FileIdentity> identityOf(const BookPath& file);

}  // namespace oak
