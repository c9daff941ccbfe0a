// Repositories the program did not make: without our .gitignore, in the
// middle of a merge, on no branch, or owned by another user account.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "history/git_fixture.h"
#include "history/git_history.h"
#include "history/git_remote.h"
#include "support/ordinary_user.h"

namespace oak::test {
namespace {

namespace fs = std::filesystem;

class GitUnusualState : public GitFixture {
 protected:
  // A book with one version, made by git itself and without our .gitignore.
  fs::path bookWithHistory() {
    fs::path project = makeProject("book");
    git(project, {"init", "-q", "-b", "main"});
    git(project, {"add", "-A"});
    git(project, {"commit", "-q", "-m", "first"});
    return project;
  }
};

TEST_F(GitUnusualState, OurTemporaryFilesAreNeverCommittedOrCounted) {
  fs::path project = bookWithHistory();
  writeText(project / "manuscript" / ".tmp-123456", "half a save");
  writeText(project / ".tmp-9", "another");
  auto state = gitStatus(app().services(), project.string());
  ASSERT_TRUE(state);
  EXPECT_FALSE(state->dirty);
  writeText(project / "manuscript" / "chapter-01.md", "# One\n\nChanged.\n");
  ASSERT_TRUE(gitCommit(app().services(), project.string(), "edit"));
  EXPECT_EQ(git(project, {"log", "-1", "--format=%s"}), "edit\n");
  EXPECT_EQ(git(project, {"ls-files"}).find(".tmp-"), std::string::npos);
}

TEST_F(GitUnusualState, AMergeInProgressOrADetachedHeadIsLeftToGit) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> arrange;
    const char* says;
  };
  const Case cases[] = {
      {"merge in progress",
       [&](const fs::path& p) {
         writeText(p / ".git" / "MERGE_HEAD", revParse(p, "HEAD") + "\n");
         writeText(p / "manuscript" / "chapter-01.md",
                   "<<<<<<< HEAD\nmine\n=======\ntheirs\n>>>>>>> x\n");
       },
       "in the middle of a merge or rebase"},
      {"rebase in progress",
       [&](const fs::path& p) { fs::create_directories(p / ".git" / "rebase-merge"); },
       "in the middle of a merge or rebase"},
      {"detached HEAD",
       [&](const fs::path& p) {
         git(p, {"checkout", "-q", "--detach"});
       },
       "detached HEAD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path project = bookWithHistory();
    git(project, {"remote", "add", "origin", "https://github.com/a/b.git"});
    c.arrange(project);
    std::string head = revParse(project, "HEAD");
    for (auto result : {gitCommit(app().services(), project.string(), "snapshot"),
                        gitPush(app().services(), project.string()),
                        gitPull(app().services(), project.string())}) {
      ASSERT_FALSE(result);
      EXPECT_NE(result.error().message.find(c.says), std::string::npos) << result.error().message;
    }
    EXPECT_EQ(revParse(project, "HEAD"), head);
    fs::remove_all(project);
  }
}

// Git refuses a repository whose owner is another account, as its
// configuration could run programs; we keep that rule and say it plainly,
// rather than report "no history" and then fail to make one. Both as the
// administrator and as an ordinary account.
TEST_F(GitUnusualState, AHistoryOwnedByAnotherAccountIsNamedNotHidden) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the history to another account";
  constexpr uid_t kNobody = 65534, kDaemon = 1;
  struct Case {
    const char* name;
    uid_t owner;
    bool asOrdinaryUser;
  };
  const Case cases[] = {
      {"the administrator", kNobody, false},
      {"an ordinary account", kDaemon, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path project = bookWithHistory();
    const std::string head = revParse(project, "HEAD");
    openTreeToOthers(temp_.path());
    auto handTo = [&](uid_t owner) {
      for (const auto& entry : fs::recursive_directory_iterator(project)) {
        ASSERT_EQ(::lchown(entry.path().c_str(), owner, owner), 0);
      }
      ASSERT_EQ(::chown(project.c_str(), owner, owner), 0);
    };
    handTo(c.owner);
    Result<GitState> status, init, commit;
    {
      std::optional<OrdinaryUser> user;
      if (c.asOrdinaryUser) user.emplace();
      if (user && !user->ready()) GTEST_SKIP() << "cannot act as an ordinary user";
      status = gitStatus(app().services(), project.string());
      init = gitInit(app().services(), project.string());
      commit = gitCommit(app().services(), project.string(), "x");
    }
    ASSERT_FALSE(status);
    EXPECT_NE(status.error().message.find("belongs to another user account"), std::string::npos)
        << status.error().message;
    ASSERT_FALSE(init);
    EXPECT_EQ(init.error().message, status.error().message);
    ASSERT_FALSE(commit);
    EXPECT_EQ(commit.error().message, status.error().message);
    handTo(::geteuid());  // Git itself reads only its own account's histories
    EXPECT_EQ(revParse(project, "HEAD"), head);
    fs::remove_all(project);
  }
}

}  // namespace
}  // namespace oak::test
