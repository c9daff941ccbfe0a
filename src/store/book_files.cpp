/*
 * Opens, reads, writes, lists, moves and removes files in a book through folder descriptors rather
 * than full paths, so that a folder swapped for a link after it was opened can't redirect the
 * work. The calls on single files go through placeOf, which checks the names and has
 * openBookFolder open the parent; what follows uses that descriptor and a bare name, with full
 * paths kept for messages and change notices. Links below the book's folder are not followed,
 * while the folder itself may be reached through one. Writes, moves and removals are reported to
 * fileChanged once they succeed.
 */
#include "store/book_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "store/file_changes.h"

namespace oak {

namespace {

constexpr const char* kMetaFile = "project.json";

Error linkRefused(const fs::path& shown) {
  return Error{
      quote(shown.string()) + " is a symbolic link; Oakscribe doesn’t follow links inside a book",
      std::make_error_code(std::errc::too_many_symbolic_link_levels)};
}

// Whether `name` is a link inside the folder; the reason a no-follow open
// failed with ELOOP or ENOTDIR.
bool isLinkAt(int folderFd, const std::string& name) {
  struct stat info {};
  return ::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISLNK(info.st_mode);
}

// The names of a relative path; "..", "." and empty names are refused.
Result<std::vector<std::string>> namesOf(const BookPath& path) {
  std::vector<std::string> names;
  // An absolute path yields "/" as its first part and a trailing slash an empty last one, so both
  // are refused; an empty path gives no names and means the book's folder.
  for (const fs::path& part : path.rel) {
    std::string name = part.string();
    // A NUL would cut the name short at c_str(), so the name opened would differ from the one
    // checked.
    if (name.empty() || name == "." || name == ".." || name == "/" ||
        name.find('\0') != std::string::npos) {
      return fail("invalid path inside the book: " + quote(path.rel.string()));
    }
    names.push_back(std::move(name));
  }
  return names;
}

Result<FileHandle> openRoot(const fs::path& root) {
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(systemError("open", root.string(), errno));
  return FileHandle(fd);
}

// One folder below `at`, never through a link; made when missing and asked to.
Result<FileHandle> openChild(int at, const std::string& name, const fs::path& shown,
                             Missing missing) {
  // At most two rounds: a missing folder is made in the first and opened in the second by the same
  // no-follow open, so whatever took the name meanwhile is checked too.
  for (int attempt = 0;; ++attempt) {
    int fd = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return FileHandle(fd);
    int err = errno;
    if ((err == ELOOP || err == ENOTDIR) && isLinkAt(at, name)) return fail(linkRefused(shown));
    if (err != ENOENT || missing == Missing::fail || attempt > 0) {
      return fail(systemError("open", shown.string(), err));
    }
    if (::mkdirat(at, name.c_str(), 0755) == 0) {
      ::fchmodat(at, name.c_str(), 0755, 0);  // whatever the umask
    } else if (errno != EEXIST) {
      return fail(systemError("mkdir", shown.string(), errno));
    }
  }
}

// The kernel's own resolution, where it has it: the same answer in one call.
int openBeneath(int root, const fs::path& rel) {
#ifdef SYS_openat2
  open_how how{};
  how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(::syscall(SYS_openat2, root, rel.c_str(), &how, sizeof how));
#else
  // Fails as a kernel without the call would, so openBookFolder falls back to its walk.
  errno = ENOSYS;
  return -1;
#endif
}

// The folder holding `file` and the file's own name, checked.
struct Place {
  FileHandle folder;
  std::string name;
};

Result<Place> placeOf(const BookPath& file) {
  auto names = namesOf(file);
  if (!names) return fail(names.error());
  // An empty path names the book's folder itself, which leaves no file name to act on.
  if (names->empty()) return fail("invalid path inside the book: " + quote(file.rel.string()));
  auto folder = openBookFolder(file.parent());
  if (!folder) {
    // A missing folder means a missing file: name the file the caller wanted.
    if (isNotFound(folder.error())) {
      // existsInBook and removeBookFile rely on this being a not-found error: they turn it into
      // "no" and "already gone".
      return fail(systemError("open", file.full().string(), ENOENT));
    }
    return fail(folder.error());
  }
  return Place{std::move(*folder), file.name()};
}

Status refuseOddTarget(const Place& place, const fs::path& shown) {
  struct stat info {};
  // A failed stat passes: usually the name is free, and otherwise the write or rename that follows
  // meets the trouble itself.
  if (::fstatat(place.folder.get(), place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return {};
  }
  if (S_ISLNK(info.st_mode)) return fail(linkRefused(shown));
  if (!S_ISREG(info.st_mode)) {
    return fail(quote(shown.string()) + " is not a regular file, so Oakscribe won’t replace it");
  }
  return {};
}

// Fallback of moveBookFile when a rename can't cross file systems. The source goes last: a failed
// read or write leaves it in place, and a failed unlink leaves the file in both places. The
// contents pass through memory, so the size limit of readOpenFile applies here, though not to a
// plain rename.
Status copyBetween(const Place& from, const Place& to, const fs::path& fromShown,
                   const fs::path& toShown) {
  int in = ::openat(from.folder.get(), from.name.c_str(),
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return fail(systemError("open", fromShown.string(), errno));
  FileHandle input(in);
  auto content = readOpenFile(in, fromShown);
  if (!content) return fail(content.error());
  if (auto written = writeAtomicIn(to.folder.get(), to.name, *content, toShown); !written) {
    return written;
  }
  if (::unlinkat(from.folder.get(), from.name.c_str(), 0) != 0) {
    return fail(systemError("remove", fromShown.string(), errno));
  }
  return {};
}

}  // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    // The walk in openBookFolder relies on this close to let go of each parent folder once its
    // child is open.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

// Tries openat2 first and otherwise walks down name by name, each folder opened relative to the
// one before. Creating needs the walk, since openBeneath makes nothing. For root /b and rel a/c
// the walk opens /b, then a in it, then c in that, with `shown` at /b/a and then /b/a/c for
// messages.
Result<FileHandle> openBookFolder(const BookPath& folder, Missing missing) {
  auto names = namesOf(folder);
  if (!names) return fail(names.error());
  auto root = openRoot(folder.root);
  if (!root || names->empty()) return root;
  if (missing == Missing::fail) {
    int fd = openBeneath(root->get(), folder.rel);
    if (fd >= 0) return FileHandle(fd);
    if (errno == ENOENT || errno == ENOTDIR) {
      return fail(systemError("open", folder.full().string(), errno));
    }
    // A link (ELOOP, EXDEV) or a kernel without openat2: the walk says which.
  }
  FileHandle at = std::move(*root);
  fs::path shown = folder.root;
  for (const std::string& name : *names) {
    shown /= name;
    auto next = openChild(at.get(), name, shown, missing);
    if (!next) return fail(next.error());
    at = std::move(*next);
  }
  return at;
}

Result<std::string> readBookFile(const BookPath& file) {
  auto place = placeOf(file);
  if (!place) return fail(place.error());
  const fs::path shown = file.full();
  // O_NONBLOCK keeps a FIFO from stalling the open; readOpenFile then checks the type on the open
  // descriptor, so the file checked is the file read.
  int fd = ::openat(place->folder.get(), place->name.c_str(),
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    if (err == ELOOP && isLinkAt(place->folder.get(), place->name)) return fail(linkRefused(shown));
    return fail(systemError("open", shown.string(), err));
  }
  FileHandle handle(fd);
  return readOpenFile(fd, shown);
}

Status writeBookFile(const BookPath& file, std::string_view data) {
  auto place = placeOf(file);
  if (!place) return fail(place.error());
  if (auto plain = refuseOddTarget(*place, file.full()); !plain) return plain;
  return writeAtomicIn(place->folder.get(), place->name, data, file.full());
}

Status makeBookFolders(const BookPath& folder) {
  auto made = openBookFolder(folder, Missing::create);
  if (!made) return fail(made.error());
  return {};
}

Result<std::vector<std::string>> bookFileNames(const BookPath& folder) {
  std::vector<std::string> names;
  auto opened = openBookFolder(folder);
  if (!opened) {
    if (isNotFound(opened.error())) return names;
    return fail(opened.error());
  }
  // closedir also closes the descriptor given to fdopendir, so the stream gets a duplicate, while
  // `opened` stays usable for fstatat in the loop and closes its own.
  int fd = ::dup(opened->get());
  DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!dir) {
    int err = errno;
    if (fd >= 0) ::close(fd);
    return fail(systemError("open", folder.full().string(), err));
  }
  while (const dirent* entry = ::readdir(dir)) {
    struct stat info {};
    if (::fstatat(opened->get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode)) {
      names.emplace_back(entry->d_name);
    }
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

Result<bool> existsInBook(const BookPath& path) {
  auto place = placeOf(path);
  if (!place) return isNotFound(place.error()) ? Result<bool>(false) : fail(place.error());
  struct stat info {};
  // Not following links, so one whose target is gone still counts as there.
  if (::fstatat(place->folder.get(), place->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    return true;
  }
  if (errno == ENOENT) return false;
  return fail(systemError("lstat", path.full().string(), errno));
}

Status removeBookFile(const BookPath& file) {
  auto place = placeOf(file);
  if (!place) return isNotFound(place.error()) ? Status{} : fail(place.error());
  if (::unlinkat(place->folder.get(), place->name.c_str(), 0) != 0 && errno != ENOENT) {
    return fail(systemError("remove", file.full().string(), errno));
  }
  // Also sent when the name was already gone from its folder, so a listener can drop what it kept
  // of the file.
  fileChanged(file.full());
  return {};
}

Status moveBookFile(const BookPath& source, const BookPath& destination) {
  auto from = placeOf(source);
  if (!from) return fail(from.error());
  auto to = placeOf(destination);
  if (!to) return fail(to.error());
  struct stat info {};
  if (::fstatat(from->folder.get(), from->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return fail(systemError("open", source.full().string(), errno));
  }
  if (S_ISLNK(info.st_mode)) return fail(linkRefused(source.full()));
  if (!S_ISREG(info.st_mode)) {
    return fail(quote(source.full().string()) +
                " is not a regular file, so Oakscribe won’t move it");
  }
  if (auto plain = refuseOddTarget(*to, destination.full()); !plain) return plain;
  if (::renameat(from->folder.get(), from->name.c_str(), to->folder.get(), to->name.c_str()) != 0) {
    if (errno != EXDEV) {
      return fail(
          systemError("rename", source.full().string() + " " + destination.full().string(), errno));
    }
    if (auto copied = copyBetween(*from, *to, source.full(), destination.full()); !copied) {
      return copied;
    }
  }
  // Both paths changed: one lost a file, the other gained or replaced one. After a copy,
  // writeAtomicIn has already announced the destination, so a listener must bear hearing of it
  // twice.
  fileChanged(source.full());
  fileChanged(destination.full());
  return {};
}

Status checkFolderPath(const std::string& path) {
  if (path.empty() || !fs::path(path).is_absolute()) {
    return fail("a project must be named by the absolute path of its folder, not " + quote(path));
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return fail(systemError("open", path, errno));
  if (!S_ISDIR(info.st_mode)) return fail(quote(path) + " is not a folder");
  return {};
}

Status checkBookPath(const std::string& path) {
  if (auto folder = checkFolderPath(path); !folder) return folder;
  auto root = openRoot(path);
  if (!root) return fail(root.error());
  struct stat info {};
  // Looked up without following links, so a project.json that is a link doesn't count.
  if (::fstatat(root->get(), kMetaFile, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(info.st_mode)) {
    return fail(std::string("this folder is not an Oakscribe project (no ") + kMetaFile +
                " found)");
  }
  return {};
}

}  // namespace oak
