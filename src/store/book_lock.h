#pragma once
// One lock per book between the format switch and everything that writes or
// moves a chapter or scene: the switch reads, rewrites and removes each
// document, and a save landing between those steps would be lost or leave
// the document twice. Writes share the lock; the switch holds it alone.
#include <mutex>
#include <shared_mutex>

#include "store/files.h"

namespace oak {

struct BookLocks {
  std::shared_mutex documents;
  // Around each read-change-write of project.json.
  std::mutex meta;
};

// The same locks for every spelling of one folder's path; they live as long
// as the process.
BookLocks& bookLocks(const fs::path& project);

}  // namespace oak
