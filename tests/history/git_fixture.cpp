#include "history/git_fixture.h"

#include <git2.h>

#include "history/git_repo.h"

namespace oak::test {

GitFixture::GitFixture() : home_(temp_ / "home") {
  std::filesystem::create_directories(home_ / ".config");
  ensureGitLibrary();
  for (int level : {GIT_CONFIG_LEVEL_SYSTEM, GIT_CONFIG_LEVEL_XDG, GIT_CONFIG_LEVEL_GLOBAL,
                    GIT_CONFIG_LEVEL_PROGRAMDATA}) {
    git_libgit2_opts(GIT_OPT_SET_SEARCH_PATH, level, home_.c_str());
  }
}

App& GitFixture::app() {
  AppConfig config;
  config.githubWebURL = webURL_;
  config.transferLimit = transferLimit_;
  app_ = std::make_unique<App>(testFacilities(secrets_), config);
  return *app_;
}

std::filesystem::path GitFixture::makeProject(const std::string& name) {
  std::filesystem::path folder = temp_ / name;
  writeText(folder / "manuscript" / "chapter-01.md", "# One\n\nIt began.\n");
  return folder;
}

std::string GitFixture::revParse(const std::filesystem::path& cwd, const std::string& name) {
  std::string id = git(cwd, {"rev-parse", name});
  while (!id.empty() && id.back() == '\n') id.pop_back();
  return id;
}

}  // namespace oak::test
