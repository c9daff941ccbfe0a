/*
 * Builds a file's identity from a single stat that doesn't follow links; the BookPath form opens
 * the parent folder and hands over to the descriptor form.
 */
#include "store/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace oak {

namespace {

std::int64_t nanoseconds(const timespec& time) {
  // Seconds become 64-bit before multiplying; 2 s and 5 ns give 2000000005.
  return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

std::optional<FileIdentity> identityAt(int folder, const std::string& name) {
  struct stat info {};
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  return FileIdentity{info.st_dev, info.st_ino, info.st_size, nanoseconds(info.st_mtim)};
}

std::optional<FileIdentity> identityOf(const BookPath& file) {
  auto folder = openBookFolder(file.parent());
  if (!folder) return std::nullopt;
  return identityAt(folder->get(), file.name());
}

}  // namespace oak
