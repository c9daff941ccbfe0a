#pragma once
// A project with a long history for the history benchmarks, written with
// `git fast-import` so thousands of versions take a second, not minutes.
#include <filesystem>

namespace oak::bench {

struct GitCorpusShape {
  int files = 1000;
  int commits = 5000;
  int localOnly = 10;  // newest versions on main that origin/main lacks
  int remoteOnly = 5;  // versions on origin/main that main lacks
  int dirtyFiles = 3;  // changed in the working tree after the last version
  int untracked = 2;   // new files in the working tree
};

// Fills `folder` (created if needed) with the checked-out project; main
// tracks origin/main. `home` isolates `git` from the machine's settings.
void makeGitCorpus(const std::filesystem::path& folder, const std::filesystem::path& home,
                   const GitCorpusShape& shape = {});

}  // namespace oak::bench
