#pragma once
// File helpers every writer of project files uses.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/records.h"
#include "core/result.h"

namespace oak {

namespace fs = std::filesystem;

// Far above any real document; a larger file is refused, not read.
inline constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

// Temporary file in the target's folder, flushed to disk, then renamed over
// the target: readers see the old or the new content, never a mixture.
Status writeFileAtomic(const fs::path& path, std::string_view data);
// The same inside an open folder; `shown` names the target in messages.
Status writeAtomicIn(int folderFd, const std::string& name, std::string_view data,
                     const fs::path& shown);
// Whether the name is one those two give their temporary files.
bool isAtomicWriteTemp(std::string_view name);

// The same for a writer that streams into a file by its path: it writes to
// path(), then commit() flushes that to disk and renames it over the
// target. Dropped without a commit, the temporary file is removed and the
// target stays as it was.
class PendingFile {
 public:
  static Result<PendingFile> beside(const fs::path& target);
  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&&) = delete;
  ~PendingFile();
  fs::path path() const;
  Status commit();

 private:
  PendingFile(int folderFd, std::string temp, fs::path target);
  int folderFd_ = -1;
  std::string temp_;  // a bare name in the target's folder; "" once committed
  fs::path target_;
};

// Two-space indentation, one final line feed, <>& and U+2028/U+2029 escaped,
// invalid UTF-8 as U+FFFD.
std::string encodeJSON(const Json& value);
Status writeJSON(const fs::path& path, const Json& value);

// Regular files only (a FIFO or a device is refused, not waited on), up to
// kMaxFileBytes.
Result<std::string> readFile(const fs::path& path);
Result<std::string> readOpenFile(int fd, const fs::path& shown);
Status makeFolders(const fs::path& path);  // with parents, mode 0755 whatever the umask

// Redundant separators, "." and ".." elements removed, no trailing
// separator; purely lexical.
fs::path cleanPath(const fs::path& path);

// Whether anything (a dangling link too) is at the path; an error when that
// cannot be told, e.g. the folder may not be looked into.
Result<bool> existsAt(const fs::path& path);

// UTC, RFC 3339 at whole seconds, ending in "Z".
std::string nowStamp();

std::string slugify(std::string_view text);

}  // namespace oak
