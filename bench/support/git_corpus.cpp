#include "support/git_corpus.h"

#include <fstream>
#include <string>
#include <vector>

#include "support/run_process.h"

namespace oak::bench {

namespace {

std::vector<std::string> corpusPaths(int files) {
  std::vector<std::string> paths;
  for (int i = 0; i < files; ++i) {
    std::string n = std::to_string(i + 1);
    switch (i % 4) {
      case 0:
      case 1:
        paths.push_back("manuscript/chapter-" + n + ".md");
        break;
      case 2:
        paths.push_back("characters/character-" + n + ".json");
        break;
      default:
        paths.push_back("worldbuilding/codex/entry-" + n + ".json");
    }
  }
  return paths;
}

std::string content(int file, int version) {
  std::string text = "# Section " + std::to_string(file) + "\n\n";
  for (int line = 0; line < 20; ++line) {
    text += "Line " + std::to_string(line) + " of version " + std::to_string(version) +
            ": the quick brown fox jumps over the lazy dog.\n";
  }
  return text;
}

// One commit of the fast-import stream changing `changed` (indexes into paths).
void appendCommit(std::string& stream, const std::string& ref, int mark, int parent,
                  const std::vector<std::string>& paths, const std::vector<int>& changed,
                  int version) {
  std::string message = "version " + std::to_string(version) + "\n";
  stream += "commit " + ref + "\nmark :" + std::to_string(mark) + "\n";
  stream += "committer Bench <bench@example.invalid> " + std::to_string(1700000000 + version * 60) +
            " +0000\n";
  stream += "data " + std::to_string(message.size()) + "\n" + message;
  if (parent > 0) stream += "from :" + std::to_string(parent) + "\n";
  for (int index : changed) {
    std::string body = content(index, version);
    stream += "M 100644 inline " + paths[index] + "\ndata " + std::to_string(body.size()) + "\n" +
              body + "\n";
  }
}

}  // namespace

void makeGitCorpus(const std::filesystem::path& folder, const std::filesystem::path& home,
                   const GitCorpusShape& shape) {
  std::filesystem::create_directories(folder);
  auto git = [&](const std::vector<std::string>& args, const std::string& input = {}) {
    return test::git(home, folder, args, input);
  };
  git({"init", "--quiet", "--initial-branch=main"});
  std::vector<std::string> paths = corpusPaths(shape.files);

  std::string stream;
  std::vector<int> all(shape.files);
  for (int i = 0; i < shape.files; ++i) all[i] = i;
  appendCommit(stream, "refs/heads/main", 1, 0, paths, all, 1);
  int shared = shape.commits - shape.localOnly;
  unsigned seed = 12345;
  auto pick = [&] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(shape.files));
  };
  for (int version = 2; version <= shape.commits; ++version) {
    appendCommit(stream, "refs/heads/main", version, version - 1, paths, {pick(), pick()}, version);
  }
  for (int i = 0; i < shape.remoteOnly; ++i) {
    int mark = shape.commits + 1 + i;
    appendCommit(stream, "refs/remotes/origin/main", mark, i == 0 ? shared : mark - 1, paths,
                 {pick()}, mark);
  }
  git({"fast-import", "--quiet"}, stream);

  git({"config", "remote.origin.url", "https://example.invalid/you/book.git"});
  git({"config", "remote.origin.fetch", "+refs/heads/*:refs/remotes/origin/*"});
  git({"config", "branch.main.remote", "origin"});
  git({"config", "branch.main.merge", "refs/heads/main"});
  git({"reset", "--quiet", "--hard", "main"});

  for (int i = 0; i < shape.dirtyFiles; ++i) {
    std::ofstream(folder / paths[i * 7], std::ios::app) << "An unsaved line.\n";
  }
  for (int i = 0; i < shape.untracked; ++i) {
    std::ofstream(folder / "manuscript" / ("draft-" + std::to_string(i) + ".md")) << "Draft\n";
  }
}

}  // namespace oak::bench
