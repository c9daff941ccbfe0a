#pragma once
// Files inside a book. A book may come from anyone (a download, a shared
// folder), so every path below its folder is resolved without following a
// symbolic link and without leaving the folder, whatever the book holds.
#include <string>
#include <vector>

#include "store/files.h"

namespace oak {

// A place inside a book: the book's folder and a relative path below it,
// made only of names the program chose or checked.
struct BookPath {
  fs::path root;
  fs::path rel;

  BookPath operator/(const fs::path& name) const { return {root, rel / name}; }
  fs::path full() const { return rel.empty() ? root : root / rel; }
  std::string name() const { return rel.filename().string(); }
  BookPath parent() const { return {root, rel.parent_path()}; }
};

inline BookPath bookRoot(const fs::path& root) { return {root, {}}; }

// An open file descriptor, closed when it goes.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();
  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

// The folder, opened for use with the *at calls. With `create`, missing
// folders on the way are made (mode 0755).
enum class Missing { fail, create };
Result<FileHandle> openBookFolder(const BookPath& folder, Missing missing = Missing::fail);

// A regular file of at most kMaxFileBytes; a link or anything else is refused.
Result<std::string> readBookFile(const BookPath& file);
// Atomic, like writeFileAtomic; the folder must exist. A link or a folder
// standing at the name is refused rather than replaced.
Status writeBookFile(const BookPath& file, std::string_view data);
Status makeBookFolders(const BookPath& folder);

// The regular files of a folder, sorted byte-wise; links, folders and
// special files are left out, and a missing folder has none.
Result<std::vector<std::string>> bookFileNames(const BookPath& folder);

// Whether anything (a link too) stands at the path; a missing folder on the
// way means no.
Result<bool> existsInBook(const BookPath& path);

// A missing file counts as removed.
Status removeBookFile(const BookPath& file);

// Rename within the book, or copy then remove across file systems; only a
// regular file moves.
Status moveBookFile(const BookPath& source, const BookPath& destination);

// Fails unless `path` is an absolute path to an existing folder.
Status checkFolderPath(const std::string& path);
// Also fails unless the folder holds a project.json of its own.
Status checkBookPath(const std::string& path);

}  // namespace oak
