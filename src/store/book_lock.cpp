/*
 * Finds or makes a book's locks in a process-wide map keyed by resolved path.
 */
#include "store/book_lock.h"

#include <map>
#include <memory>

namespace oak {

BookLocks& bookLocks(const fs::path& project) {
  static std::mutex registryMu;
  static std::map<fs::path, std::unique_ptr<BookLocks>> registry;
  std::error_code ec;
  fs::path key = fs::weakly_canonical(project, ec);
  if (ec) key = cleanPath(project);
  std::lock_guard lock(registryMu);
  auto& locks = registry[key];
  // Entries are not erased, so returned references stay valid.
  if (!locks) locks = std::make_unique<BookLocks>();
  return *locks;
}

}  // namespace oak
