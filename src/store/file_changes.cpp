/*
 * Passes each reported path to the one registered function, on the caller's thread; without one,
 * nothing happens.
 */
#include "store/file_changes.h"

#include <atomic>

namespace oak {

namespace {

std::atomic<FileChangeListener> listener{nullptr};

}  // namespace

void listenToFileChanges(FileChangeListener changed) { listener.store(changed); }

void fileChanged(const fs::path& path) {
  if (FileChangeListener changed = listener.load()) changed(path);
}

}  // namespace oak
