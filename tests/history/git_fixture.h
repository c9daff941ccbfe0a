#pragma once
// Shared ground for the history tests: libgit2 and `git` both cut off from
// the machine's own configuration, a memory credential store, and an App.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "history/credential_store.h"
#include "support/app_services.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace oak::test {

class GitFixture : public ::testing::Test {
 protected:
  GitFixture();

  // A fresh App under test with the settings below.
  App& app();
  // A project folder with one chapter.
  std::filesystem::path makeProject(const std::string& name);
  std::string git(const std::filesystem::path& cwd, const std::vector<std::string>& args,
                  const Environment& extra = {}) {
    return oak::test::git(home_, cwd, args, {}, extra);
  }
  // `git rev-parse` of a name, without the line feed.
  std::string revParse(const std::filesystem::path& cwd, const std::string& name);
  void signIn(const std::string& account, const std::string& token) {
    ASSERT_TRUE(keychainWrite(*secrets_, account, token));
  }

  TempDir temp_;
  std::filesystem::path home_;
  std::shared_ptr<SecretBackend> secrets_ = makeMemorySecretBackend();
  std::string webURL_ = "https://github.com";  // stands for GitHub's web host
  std::chrono::seconds transferLimit_{20};

 private:
  std::unique_ptr<App> app_;
};

}  // namespace oak::test
