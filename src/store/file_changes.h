#pragma once
// Word of each file the program itself writes, moves or removes, for
// whatever keeps something made from a book's files (the search index) and
// would otherwise have to look at every file again. The store only calls
// out: it knows nothing of who listens.
#include "store/files.h"

namespace oak {

// Told the full path of the file; called on the writer's thread, so it must
// be quick and must not wait for anything a writer may hold.
using FileChangeListener = void (*)(const fs::path& changed);

// One listener for the process; a later call replaces it.
void listenToFileChanges(FileChangeListener listener);

void fileChanged(const fs::path& path);

}  // namespace oak
