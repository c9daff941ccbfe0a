/*
 * Checks connecting, pushing, pulling and creating a GitHub repository against a Git server run by
 * the test itself. The fixture gives that server's address to the program as the GitHub web
 * address, so it counts as GitHub and may receive the stored token. A typical test connects a
 * project, pushes once, lets commitElsewhere add a version on the server's side, and then looks at
 * how the next push or pull copes. Results are read from both repositories on disk and not just
 * from the returned state.
 */
#include "history/git_remote.h"

#include <gtest/gtest.h>

#include <chrono>

#include "history/account_operations.h"
#include "history/git_fixture.h"
#include "history/git_history.h"
#include "support/fake_git_server.h"
#include "support/fake_github.h"
#include "support/loopback_faults.h"

namespace oak::test {
namespace {

namespace fs = std::filesystem;

// Compared byte for byte with the reported error, so the curly apostrophe and quotation marks
// matter; straight ones would not match.
constexpr const char* kSignInAgain =
    "couldn’t sign in to GitHub — you may need to sign in again under “Back up to GitHub”";
constexpr const char* kUnreachable =
    "couldn’t reach GitHub — check your internet connection and try again";

// A project with history, connected to an empty repository on the fake server.
class GitRemote : public GitFixture {
 protected:
  // The base class is built first, so temp_ and home_ are ready when the server starts. Setting
  // webURL_ is what makes the program treat this server as GitHub.
  GitRemote() : server_(temp_ / "server", home_) { webURL_ = server_.url(); }

  // The name serves for both the project folder and the server's repository, which is how bare()
  // finds the other side. An empty address means the server's own URL; any other is stored as
  // given. The checks are EXPECT because the ASSERT macros cannot be used in a function that
  // returns a value.
  fs::path connectedProject(const std::string& name, const std::string& address = "") {
    fs::path project = makeProject(name);
    EXPECT_TRUE(gitInit(app().services(), project.string()));
    server_.createRepo("you/" + name + ".git");
    auto state = gitSetRemote(app().services(), project.string(),
                              address.empty() ? server_.url() + "/you/" + name + ".git" : address);
    EXPECT_TRUE(state) << state.error().message;
    return project;
  }
  // The server's copy on disk. Tests read its references directly, so a check does not depend on
  // the transfer code it is checking.
  fs::path bare(const std::string& name) { return temp_ / "server" / "you" / (name + ".git"); }

  // A version made elsewhere and pushed straight into the bare repository.
  void commitElsewhere(const std::string& name, const std::string& file) {
    // The clone is named after the file, so another call with the same file finds it again. The
    // project must have been pushed before, or there is no main to pull.
    fs::path other = temp_ / ("elsewhere-" + file);
    if (!fs::exists(other))
      git(temp_.path(), {"clone", "--quiet", bare(name).string(), other.string()});
    // A reused clone may be behind the server; without this step its push could be refused.
    git(other, {"pull", "--quiet", "--ff-only"});
    writeText(other / file, "from elsewhere\n");
    git(other, {"add", file});
    git(other, {"commit", "--quiet", "-m", "elsewhere " + file});
    git(other, {"push", "--quiet", "origin", "main"});
  }

  // As a member of the derived class the server is destroyed before the base's temp_, in which its
  // repositories live.
  FakeGitServer server_;
};

// An address is trimmed before it is stored, and one that is blank after trimming means
// disconnect.
TEST_F(GitRemote, SetRemoteReplacesAndBlankDisconnectsKeepingTracking) {
  fs::path project = makeProject("book");
  ASSERT_TRUE(gitInit(app().services(), project.string()));
  auto first =
      gitSetRemote(app().services(), project.string(), "  https://github.com/you/one.git\n");
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->hasRemote);
  EXPECT_EQ(first->remoteUrl, "https://github.com/you/one.git");

  auto second = gitSetRemote(app().services(), project.string(), "https://github.com/you/two.git");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->remoteUrl, "https://github.com/you/two.git");
  // --get-all prints every value of the key, so a second address added beside the first would show
  // up as an extra line.
  EXPECT_EQ(git(project, {"config", "--get-all", "remote.origin.url"}),
            "https://github.com/you/two.git\n");
  EXPECT_EQ(git(project, {"config", "--get-all", "remote.origin.fetch"}),
            "+refs/heads/*:refs/remotes/origin/*\n");

  // These three commands leave the traces of an earlier push, so the disconnect below has
  // something to keep.
  git(project, {"config", "branch.main.remote", "origin"});
  git(project, {"config", "branch.main.merge", "refs/heads/main"});
  git(project, {"update-ref", "refs/remotes/origin/main", "HEAD"});
  auto none = gitSetRemote(app().services(), project.string(), " ");
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->hasRemote);
  EXPECT_EQ(none->remoteUrl, "");
  EXPECT_EQ(git(project, {"remote"}), "");
  // Git's own "remote remove" would also drop the branch section and the tracking reference. Here
  // both survive, and just the remote itself is gone.
  EXPECT_EQ(git(project, {"config", "branch.main.merge"}), "refs/heads/main\n");
  EXPECT_EQ(revParse(project, "refs/remotes/origin/main"), revParse(project, "HEAD"));
}

TEST_F(GitRemote, PushAndPullNeedARemote) {
  fs::path project = makeProject("book");
  ASSERT_TRUE(gitInit(app().services(), project.string()));
  for (auto result :
       {gitPush(app().services(), project.string()), gitPull(app().services(), project.string())}) {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "this book isn’t connected to GitHub yet");
  }
  // A folder without a repository fails as well; the wording is left open.
  EXPECT_FALSE(gitPush(app().services(), makeProject("plain").string()));
}

// The first push leaves three marks: the server's main, the local tracking reference and the
// branch section. The last two are what later ahead and behind counts rest on, which is why the
// count is 0 before the push and 1 after the next commit.
TEST_F(GitRemote, PushSendsTheBranchTracksItAndCanRepeat) {
  fs::path project = connectedProject("book");
  auto before = gitStatus(app().services(), project.string());
  ASSERT_TRUE(before);
  EXPECT_EQ(before->ahead, 0);  // no branch section before the first push

  auto pushed = gitPush(app().services(), project.string());
  ASSERT_TRUE(pushed) << pushed.error().message;
  EXPECT_EQ(pushed->ahead, 0);
  EXPECT_EQ(pushed->behind, 0);
  EXPECT_EQ(revParse(bare("book"), "main"), revParse(project, "HEAD"));
  EXPECT_EQ(revParse(project, "refs/remotes/origin/main"), revParse(project, "HEAD"));
  EXPECT_EQ(git(project, {"config", "branch.main.remote"}), "origin\n");
  EXPECT_EQ(git(project, {"config", "branch.main.merge"}), "refs/heads/main\n");
  git(bare("book"), {"fsck", "--strict", "--no-progress"});

  writeText(project / "more.md", "more\n");
  auto committed = gitCommit(app().services(), project.string(), "more");
  ASSERT_TRUE(committed);
  EXPECT_EQ(committed->ahead, 1);
  ASSERT_TRUE(gitPush(app().services(), project.string()));
  // With both sides equal there is nothing to send, and that must count as success.
  auto again = gitPush(app().services(), project.string());
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(again->ahead, 0);
  EXPECT_EQ(revParse(bare("book"), "main"), revParse(project, "HEAD"));
}

// Both sides add one version to the same starting point, so the server's main is no longer an
// ancestor of the local one. Accepting the push would drop theirs.md from the branch.
TEST_F(GitRemote, PushBehindTheRemoteIsRefusedWithoutChangingAnything) {
  fs::path project = connectedProject("book");
  ASSERT_TRUE(gitPush(app().services(), project.string()));
  commitElsewhere("book", "theirs.md");
  writeText(project / "mine.md", "mine\n");
  ASSERT_TRUE(gitCommit(app().services(), project.string(), "mine"));
  // Taken after the other computer's push and before ours, so the later comparison shows that the
  // refused push did not move the server's branch.
  std::string remoteHead = revParse(bare("book"), "main");

  auto pushed = gitPush(app().services(), project.string());
  ASSERT_FALSE(pushed);
  EXPECT_EQ(
      pushed.error().message,
      "GitHub has newer changes than this computer. Get the latest first, then back up again");
  EXPECT_EQ(revParse(bare("book"), "main"), remoteHead);
}

TEST_F(GitRemote, PullFastForwardsTheBranchAndTheFiles) {
  fs::path project = connectedProject("book");
  ASSERT_TRUE(gitPush(app().services(), project.string()));
  commitElsewhere("book", "theirs.md");

  auto pulled = gitPull(app().services(), project.string());
  ASSERT_TRUE(pulled) << pulled.error().message;
  EXPECT_EQ(readText(project / "theirs.md"), "from elsewhere\n");
  EXPECT_EQ(revParse(project, "HEAD"), revParse(bare("book"), "main"));
  // Empty status after the pull means the index moved along with HEAD and the files; updating just
  // one of them would show false changes.
  EXPECT_EQ(git(project, {"status", "--porcelain"}), "");
  EXPECT_FALSE(pulled->dirty);
  EXPECT_EQ(pulled->behind, 0);
  // HEAD must still name the branch. If it were detached at the new commit, later versions would
  // not land on main.
  EXPECT_EQ(git(project, {"symbolic-ref", "HEAD"}), "refs/heads/main\n");

  // Only this computer has a new version: nothing to do.
  writeText(project / "mine.md", "mine\n");
  ASSERT_TRUE(gitCommit(app().services(), project.string(), "mine"));
  std::string head = revParse(project, "HEAD");
  auto again = gitPull(app().services(), project.string());
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(revParse(project, "HEAD"), head);
  // The local version is ahead of the server, so the pull succeeds, leaves HEAD alone and still
  // reports the one version waiting to be pushed.
  EXPECT_EQ(again->ahead, 1);
}

TEST_F(GitRemote, PullThatNeedsAMergeChangesNothing) {
  fs::path project = connectedProject("book");
  ASSERT_TRUE(gitPush(app().services(), project.string()));
  commitElsewhere("book", "theirs.md");
  writeText(project / "mine.md", "mine\n");
  ASSERT_TRUE(gitCommit(app().services(), project.string(), "mine"));
  std::string head = revParse(project, "HEAD");

  auto pulled = gitPull(app().services(), project.string());
  ASSERT_FALSE(pulled);
  EXPECT_EQ(pulled.error().message,
            "this book has changed both here and on GitHub since it was last synced, and "
            "Oakscribe can’t combine the two automatically. Back up from the computer with the "
            "newest work, then get the latest everywhere else");
  // The refusal leaves the branch and the files as they were, so the writer's own work is intact.
  EXPECT_EQ(revParse(project, "HEAD"), head);
  EXPECT_FALSE(fs::exists(project / "theirs.md"));
  EXPECT_EQ(git(project, {"status", "--porcelain"}), "");
  auto state = gitStatus(app().services(), project.string());
  ASSERT_TRUE(state);
  EXPECT_EQ(state->ahead, 1);
  // The fetch itself did happen: after the push the tracking reference was level with main, and it
  // takes the fetched version to make this count 1.
  EXPECT_EQ(state->behind, 1);
}

TEST_F(GitRemote, PullWithUnsavedChangesFailsBeforeAnyNetworkWork) {
  fs::path project = connectedProject("book");
  writeText(project / "draft.md", "unsaved\n");
  // Counted after the project is connected, so a difference could come just from the pull. An
  // untracked file is enough to count as unsaved work.
  int requests = server_.requestCount();
  auto pulled = gitPull(app().services(), project.string());
  ASSERT_FALSE(pulled);
  EXPECT_EQ(pulled.error().message,
            "save a version of your recent changes first, then get the latest");
  EXPECT_EQ(server_.requestCount(), requests);
}

TEST_F(GitRemote, CredentialsGoToGitHubOnlyAndNeverIntoTheRepository) {
  server_.requireLogin("alice", "s3cret-token");
  signIn("alice", "s3cret-token");
  fs::path project = connectedProject("book");
  auto pushed = gitPush(app().services(), project.string());
  ASSERT_TRUE(pushed) << pushed.error().message;
  auto pulled = gitPull(app().services(), project.string());
  ASSERT_TRUE(pulled) << pulled.error().message;
  // The login and the token travel together in the header of an HTTP Basic request, and the last
  // recorded request is the pull's.
  EXPECT_EQ(server_.authorizations().back(), "Basic YWxpY2U6czNjcmV0LXRva2Vu");
  // The walk includes .git, so a token written into the remote's address in the configuration
  // would be found too.
  for (const auto& entry : fs::recursive_directory_iterator(project)) {
    if (entry.is_regular_file()) {
      EXPECT_EQ(readText(entry.path()).find("s3cret-token"), std::string::npos) << entry.path();
    }
  }

  // Another server (another port) is not GitHub: it gets no credentials.
  FakeGitServer other(temp_ / "other", home_);
  // This server demands the very login that is stored, so the push could succeed if the token were
  // sent. It must fail with the sign-in message instead.
  other.requireLogin("alice", "s3cret-token");
  other.createRepo("you/book.git");
  ASSERT_TRUE(gitSetRemote(app().services(), project.string(), other.url() + "/you/book.git"));
  auto refused = gitPush(app().services(), project.string());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, kSignInAgain);
  // An empty entry stands for a request that came without an Authorization header.
  for (const auto& header : other.authorizations()) EXPECT_EQ(header, "");
}

TEST_F(GitRemote, ARefusedOrMissingTokenAsksToSignInAgain) {
  server_.requireLogin("alice", "right");
  fs::path project = connectedProject("book");
  // The empty string stands for being signed out: the credential is erased and no new one is
  // stored. A missing token and a wrong one end in the same message.
  for (const char* token : {"", "wrong"}) {
    SCOPED_TRACE(token);
    keychainErase(*secrets_);
    if (*token) signIn("alice", token);
    auto pushed = gitPush(app().services(), project.string());
    ASSERT_FALSE(pushed);
    EXPECT_EQ(pushed.error().message, kSignInAgain);
    auto pulled = gitPull(app().services(), project.string());
    ASSERT_FALSE(pulled);
    EXPECT_EQ(pulled.error().message, kSignInAgain);
  }
}

// The short form has no place for a port, so the server can be reached only through the web
// address in webURL_. The rewritten address is used for the transfer alone: the reported state and
// the configuration keep what the user entered.
TEST_F(GitRemote, ShortSshFormOfGitHubGoesOverTheWebWithTheToken) {
  server_.requireLogin("x-access-token", "tok");
  signIn("x-access-token", "tok");
  std::string ssh = "git@127.0.0.1:you/book.git";
  fs::path project = connectedProject("book", ssh);
  auto pushed = gitPush(app().services(), project.string());
  ASSERT_TRUE(pushed) << pushed.error().message;
  EXPECT_EQ(pushed->remoteUrl, ssh);
  EXPECT_EQ(revParse(bare("book"), "main"), revParse(project, "HEAD"));
  ASSERT_TRUE(gitPull(app().services(), project.string()));
  EXPECT_EQ(git(project, {"config", "remote.origin.url"}), ssh + "\n");
}

TEST_F(GitRemote, SshOutsideGitHubIsNotAttempted) {
  fs::path project = connectedProject("book", "ssh://git@127.0.0.1:1/you/book.git");
  // With GitHub now elsewhere, the host of the remote is no longer GitHub's, so the address is not
  // turned into a web address and the push fails.
  webURL_ = "https://github.com";
  auto pushed = gitPush(app().services(), project.string());
  ASSERT_FALSE(pushed);
  EXPECT_EQ(pushed.error().message, "unsupported URL protocol");
}

TEST_F(GitRemote, NetworkFaultsEndWithinTheTimeLimit) {
  // The limit applies to a single transfer. Against the silent server push and pull may each use
  // up their second, about 2 in all, and the bound of 5 leaves room for a slow machine.
  transferLimit_ = std::chrono::seconds(1);
  SilentServer silent;
  std::string closed = closedPortURL();
  fs::path project = connectedProject("book");
  for (const std::string& base : {silent.url(), closed}) {
    SCOPED_TRACE(base);
    ASSERT_TRUE(gitSetRemote(app().services(), project.string(), base + "/you/book.git"));
    auto started = std::chrono::steady_clock::now();
    auto pushed = gitPush(app().services(), project.string());
    auto pulled = gitPull(app().services(), project.string());
    auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(pushed);
    EXPECT_EQ(pushed.error().message, kUnreachable);
    ASSERT_FALSE(pulled);
    EXPECT_EQ(pulled.error().message, kUnreachable);
    EXPECT_LT(took, std::chrono::seconds(5));
  }
}

TEST_F(GitRemote, ANewGitHubRepositoryIsConnectedAndBackedUp) {
  server_.requireLogin("alice", "tok");
  signIn("alice", "tok");
  fs::path project = makeProject("my-book");
  ASSERT_TRUE(gitInit(app().services(), project.string()));
  // The Git server and the fake API are separate, so the repository that the API claims to have
  // created has to exist beforehand under the same address.
  server_.createRepo("you/my-book.git");
  std::string address = server_.url() + "/you/my-book.git";
  FakeGitHub api;
  // The raw strings around the address join into {"clone_url":"..."}, the field from which the
  // program learns where to push.
  api.script("POST /user/repos", {{201, R"({"clone_url":")" + address + R"("})"}});
  AppConfig config;
  config.githubWebURL = webURL_;
  config.githubApiURL = api.url();
  // A second App is needed for the API address. It shares secrets_ with the fixture and so sees
  // the sign-in made above.
  App creating(test::testFacilities(secrets_), config);

  // One call creates the repository, stores its address as the remote and pushes; the checks below
  // cover the last two.
  auto state = gitCreateRepo(creating.services(), project.string());
  ASSERT_TRUE(state) << state.error().message;
  EXPECT_EQ(state->remoteUrl, address);
  EXPECT_EQ(state->ahead, 0);
  EXPECT_EQ(revParse(bare("my-book"), "main"), revParse(project, "HEAD"));
}

}  // namespace
}  // namespace oak::test
