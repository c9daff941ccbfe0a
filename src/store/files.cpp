/*
 * Writes files by filling a temporary file in the target's folder, syncing it and renaming it over
 * the target, so a reader sees the old contents or the new, not a half-written mix. writeAtomicIn
 * does this for data in memory, with writeFileAtomic and writeJSON as its path-based fronts;
 * PendingFile splits the same steps so that a caller can fill the file itself between beside and
 * commit. Both ways announce the target through fileChanged after the rename. The rest reads files
 * up to a size limit, makes folders, and brings paths, times and names into a normal form.
 */
#include "store/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <random>
#include <utility>

#include "store/file_changes.h"

namespace oak {

namespace {

constexpr std::string_view kTempPrefix = ".tmp-";
// Has to match the modulus in randomDecimal: its largest value, 9999999999, has ten digits, and
// smaller ones aren't padded.
constexpr std::size_t kTempDigits = 10;

std::string randomDecimal() {
  thread_local std::mt19937_64 rng(std::random_device{}());
  return std::to_string(rng() % 10'000'000'000ULL);
}

struct TempFile {
  int fd = -1;
  std::string path;  // a bare name inside the folder
};

// Messages name the target: the temporary name means nothing to the writer.
Result<TempFile> createTempIn(int folderFd, const fs::path& shown) {
  // O_EXCL makes a taken name fail with EEXIST instead of opening it, and the loop draws another.
  // The 0600 mode goes with the file through the rename, so a target written by writeAtomicIn is
  // open to its owner alone.
  for (;;) {
    std::string candidate = std::string(kTempPrefix) + randomDecimal();
    int fd = ::openat(folderFd, candidate.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return TempFile{fd, candidate};
    if (errno != EEXIST) return fail(systemError("open", shown.string(), errno));
  }
}

Status writeAll(int fd, std::string_view data, const std::string& path) {
  // write may take fewer bytes than offered, so the rest is offered again; a signal that arrives
  // before anything is written just repeats the call.
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(systemError("write", path, errno));
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  // Goes on after the inserted text, so a replacement isn't searched again.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

bool isAtomicWriteTemp(std::string_view name) {
  if (!name.starts_with(kTempPrefix)) return false;
  name.remove_prefix(kTempPrefix.size());
  // ".tmp-42" matches; ".tmp-", ".tmp-4a" and a name with eleven digits don't.
  return !name.empty() && name.size() <= kTempDigits &&
         name.find_first_not_of("0123456789") == std::string_view::npos;
}

Status writeAtomicIn(int folderFd, const std::string& name, std::string_view data,
                     const fs::path& shown) {
  auto temp = createTempIn(folderFd, shown);
  if (!temp) return fail(temp.error());
  const std::string target = shown.string();
  auto discard = [&](Error error) -> Status {
    ::unlinkat(folderFd, temp->path.c_str(), 0);
    return fail(std::move(error));
  };
  if (auto written = writeAll(temp->fd, data, target); !written) {
    ::close(temp->fd);
    return discard(written.error());
  }
  // Synced before the rename, or a crash could leave the target's name on contents that never
  // reached the disk.
  if (::fsync(temp->fd) != 0) {
    int err = errno;
    ::close(temp->fd);
    return discard(systemError("sync", target, err));
  }
  if (::close(temp->fd) != 0) return discard(systemError("close", target, errno));
  if (::renameat(folderFd, temp->path.c_str(), folderFd, name.c_str()) != 0) {
    return discard(systemError("rename", target, errno));
  }
  fileChanged(shown);
  return {};
}

namespace {

fs::path folderOf(const fs::path& path) {
  return path.parent_path().empty() ? fs::path(".") : path.parent_path();
}

}  // namespace

Status writeFileAtomic(const fs::path& path, std::string_view data) {
  fs::path folder = folderOf(path);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(systemError("open", folder.string(), errno));
  Status written = writeAtomicIn(fd, path.filename().string(), data, path);
  ::close(fd);
  return written;
}

// Reserves a name by creating an empty temporary file, then keeps the folder's descriptor but not
// the file's: the caller writes through path(). Without a successful commit the destructor removes
// the file.
Result<PendingFile> PendingFile::beside(const fs::path& target) {
  fs::path folder = folderOf(target);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(systemError("open", folder.string(), errno));
  auto temp = createTempIn(fd, target);
  if (!temp) {
    ::close(fd);
    return fail(temp.error());
  }
  ::close(temp->fd);
  return PendingFile(fd, std::move(temp->path), target);
}

PendingFile::PendingFile(int folderFd, std::string temp, fs::path target)
    : folderFd_(folderFd), temp_(std::move(temp)), target_(std::move(target)) {}

// Leaves `other` without a descriptor, which makes its destructor do nothing, so the temporary
// file survives the move.
PendingFile::PendingFile(PendingFile&& other) noexcept
    : folderFd_(std::exchange(other.folderFd_, -1)),
      temp_(std::exchange(other.temp_, {})),
      target_(std::move(other.target_)) {}

PendingFile::~PendingFile() {
  if (folderFd_ < 0) return;
  if (!temp_.empty()) ::unlinkat(folderFd_, temp_.c_str(), 0);
  ::close(folderFd_);
}

fs::path PendingFile::path() const { return folderOf(target_) / temp_; }

Status PendingFile::commit() {
  const std::string shown = target_.string();
  // Reopened because beside kept no descriptor for the file; fsync flushes the file's data even
  // when it was written through another one.
  int fd = ::openat(folderFd_, temp_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail(systemError("open", shown, errno));
  const bool synced = ::fsync(fd) == 0;
  const int err = errno;
  ::close(fd);
  if (!synced) return fail(systemError("sync", shown, err));
  if (::renameat(folderFd_, temp_.c_str(), folderFd_, target_.filename().c_str()) != 0) {
    return fail(systemError("rename", shown, errno));
  }
  // An empty name tells the destructor that nothing is left to remove.
  temp_.clear();
  fileChanged(target_);
  return {};
}

std::string encodeJSON(const Json& value) {
  // Bytes that aren't UTF-8 become U+FFFD; the library's default handler would throw.
  std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
  replaceAll(text, "<", "\\u003c");
  replaceAll(text, ">", "\\u003e");
  replaceAll(text, "&", "\\u0026");
  replaceAll(text, "\xE2\x80\xA8", "\\u2028");
  replaceAll(text, "\xE2\x80\xA9", "\\u2029");
  text += '\n';
  return text;
}

Status writeJSON(const fs::path& path, const Json& value) {
  return writeFileAtomic(path, encodeJSON(value));
}

// The descriptor stays the caller's to close, on failure too.
Result<std::string> readOpenFile(int fd, const fs::path& shown) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(systemError("stat", shown.string(), errno));
  if (!S_ISREG(info.st_mode)) {
    return fail(quote(shown.string()) + " is not a regular file, so Oakscribe won’t read it");
  }
  auto tooLarge = [&] {
    return fail(quote(shown.string()) + " is larger than 64 MiB, too large to open");
  };
  if (static_cast<std::uint64_t>(info.st_size) > kMaxFileBytes) return tooLarge();
  std::string out;
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(systemError("read", shown.string(), errno));
    }
    out.append(buffer, static_cast<std::size_t>(n));
    // The file may have grown since fstat, so the limit is checked again while reading.
    if (out.size() > kMaxFileBytes) return tooLarge();
  }
  return out;
}

Result<std::string> readFile(const fs::path& path) {
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(systemError("open", path.string(), errno));
  auto text = readOpenFile(fd, path);
  ::close(fd);
  return text;
}

Status makeFolders(const fs::path& path) {
  fs::path clean = cleanPath(path);
  struct stat info {};
  if (::stat(clean.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return {};
    return fail(systemError("mkdir", clean.string(), EEXIST));
  }
  if (clean.has_parent_path() && clean.parent_path() != clean) {
    if (auto made = makeFolders(clean.parent_path()); !made) {
      // A file on the way: name the folder that was asked for.
      const std::error_code cause = made.error().cause;
      // With a file at /a/f and /a/f/b/c asked for, the call for /a/f fails with EEXIST, and the
      // calls above it turn that into ENOTDIR, each under its own path, so the message names
      // /a/f/b/c.
      if (cause == std::errc::file_exists || cause == std::errc::not_a_directory) {
        return fail(systemError("mkdir", clean.string(), ENOTDIR));
      }
      return made;
    }
  }
  if (::mkdir(clean.c_str(), 0755) != 0) {
    if (errno == EEXIST) return {};
    return fail(systemError("mkdir", clean.string(), errno));
  }
  // The umask may have taken rights away that a book's folders keep.
  ::chmod(clean.c_str(), 0755);
  return {};
}

fs::path cleanPath(const fs::path& path) {
  fs::path clean = path.lexically_normal();
  // "a/b/" keeps its slash when normalised and so has an empty file name; its parent is "a/b". "/"
  // has no relative part and stays as it is.
  if (clean.filename().empty() && clean.has_relative_path()) clean = clean.parent_path();
  return clean;
}

Result<bool> existsAt(const fs::path& path) {
  struct stat info {};
  // lstat looks at the link itself, so a dangling one exists.
  if (::lstat(path.c_str(), &info) == 0) return true;
  if (errno == ENOENT) return false;
  return fail(systemError("lstat", path.string(), errno));
}

std::string nowStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buffer;
}

namespace {

// Lower-casing maps two letters outside ASCII onto a-z: U+0130 (capital I
// with dot above) to "i" and U+212A (Kelvin sign) to "k". Every other
// non-ASCII character stays outside a-z. Answers the letter and its length.
std::pair<char, std::size_t> asciiLetterAt(std::string_view text, std::size_t at) {
  char c = text[at];
  if (c >= 'A' && c <= 'Z') return {static_cast<char>(c - 'A' + 'a'), 1};
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return {c, 1};
  if (text.substr(at, 2) == "\xC4\xB0") return {'i', 2};
  if (text.substr(at, 3) == "\xE2\x84\xAA") return {'k', 3};
  return {0, 1};
}

}  // namespace

// Whatever asciiLetterAt doesn't map only notes a pending hyphen, written when the next letter or
// digit comes, so a run gives one hyphen and the ends none: "Été 2!" becomes "t-2".
std::string slugify(std::string_view text) {
  std::string out;
  bool pendingHyphen = false;
  for (std::size_t at = 0; at < text.size();) {
    auto [letter, length] = asciiLetterAt(text, at);
    at += length;
    if (letter == 0) {
      pendingHyphen = true;
      continue;
    }
    if (pendingHyphen && !out.empty()) out += '-';
    pendingHyphen = false;
    out += letter;
  }
  return out.empty() ? "untitled-project" : out;
}

}  // namespace oak
