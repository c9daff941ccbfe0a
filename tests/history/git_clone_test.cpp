#include "history/git_clone.h"

#include <gtest/gtest.h>

#include "history/git_fixture.h"
#include "history/git_history.h"
#include "history/git_remote.h"
#include "platform/scripted_shell.h"
#include "store/project.h"
#include "support/fake_git_server.h"
#include "support/loopback_faults.h"

namespace oak::test {
namespace {

namespace fs = std::filesystem;

// Books published to the fake server from one computer and downloaded on
// another, whose folder of books is `desk_`.
class GitCloneTest : public GitFixture {
 protected:
  GitCloneTest() : server_(temp_ / "server", home_), desk_(temp_ / "desk") {
    webURL_ = server_.url();
    fs::create_directories(desk_);
    writeText(desk_ / "notes.txt", "not a book\n");
  }

  // A new project named "My Novel" with history, pushed to you/<name>.git.
  void publish(const std::string& name) {
    fs::path computer = temp_ / ("first-" + name);
    fs::create_directories(computer);
    shell_.queueAnswers({computer.string()});
    auto created = createProject(withDialogs().services(), "My Novel");
    ASSERT_TRUE(created && *created);
    push((*created)->path, name);
  }
  void push(const std::string& project, const std::string& name) {
    ASSERT_TRUE(gitInit(app().services(), project));
    server_.createRepo("you/" + name + ".git");
    ASSERT_TRUE(gitSetRemote(app().services(), project, repoURL(name)));
    auto pushed = gitPush(app().services(), project);
    ASSERT_TRUE(pushed) << pushed.error().message;
  }
  std::string repoURL(const std::string& name) { return server_.url() + "/you/" + name + ".git"; }

  // A fresh App whose dialogs take the answers queued on `shell_`.
  App& withDialogs() {
    App& fresh = app();
    fresh.services().startShell(&shell_);
    return fresh;
  }
  Result<std::optional<Project>> cloneOnDesk(const std::string& address) {
    shell_.queueAnswers({desk_.string()});
    return gitClone(withDialogs().services(), address);
  }
  // What was on the desk before any download.
  void expectDeskUntouched() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(desk_)) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(readText(desk_ / "notes.txt"), "not a book\n");
  }

  ScriptedShell shell_;
  FakeGitServer server_;
  fs::path desk_;
};

TEST_F(GitCloneTest, DownloadsABookThatTracksItsRemote) {
  server_.requireLogin("alice", "s3cret-token");
  signIn("alice", "s3cret-token");
  publish("my-novel");

  std::string address = repoURL("my-novel") + "/";
  auto cloned = cloneOnDesk("  " + address + "\n");
  ASSERT_TRUE(cloned) << cloned.error().message;
  ASSERT_TRUE(cloned->has_value());
  fs::path folder = desk_ / "my-novel";
  EXPECT_EQ((*cloned)->path, folder.string());
  EXPECT_EQ((*cloned)->meta.name, "My Novel");

  ShownDialog dialog = shell_.shownDialogs().back();
  EXPECT_EQ(dialog.kind, "folder");
  EXPECT_EQ(dialog.title, "Choose where to clone the project");
  EXPECT_TRUE(dialog.canCreateFolders);

  EXPECT_EQ(git(folder, {"config", "remote.origin.url"}), address + "\n");
  EXPECT_EQ(git(folder, {"config", "branch.main.remote"}), "origin\n");
  EXPECT_EQ(git(folder, {"config", "branch.main.merge"}), "refs/heads/main\n");
  EXPECT_EQ(git(folder, {"status", "--porcelain"}), "");
  git(folder, {"fsck", "--strict", "--no-progress"});
  auto state = gitStatus(app().services(), folder.string());
  ASSERT_TRUE(state);
  EXPECT_EQ(state->branch, "main");
  EXPECT_FALSE(state->dirty);
  EXPECT_EQ(state->ahead, 0);
  EXPECT_EQ(state->behind, 0);
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      EXPECT_EQ(readText(entry.path()).find("s3cret-token"), std::string::npos) << entry.path();
    }
  }
}

TEST_F(GitCloneTest, AnExistingFolderIsOpenedOrRefusedWithoutNetworkWork) {
  publish("my-novel");
  ASSERT_TRUE(cloneOnDesk(repoURL("my-novel")));
  fs::create_directories(desk_ / "plain");
  writeText(desk_ / "plain" / "keep.txt", "keep\n");
  int requests = server_.requestCount();

  auto opened = cloneOnDesk("git@127.0.0.1:you/my-novel");
  ASSERT_TRUE(opened) << opened.error().message;
  ASSERT_TRUE(opened->has_value());
  EXPECT_EQ((*opened)->path, (desk_ / "my-novel").string());
  EXPECT_EQ((*opened)->meta.name, "My Novel");

  auto refused = cloneOnDesk(server_.url() + "/you/plain.git");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "a folder named \"plain\" already exists there");
  EXPECT_EQ(readText(desk_ / "plain" / "keep.txt"), "keep\n");
  EXPECT_EQ(server_.requestCount(), requests);
}

TEST_F(GitCloneTest, AFailedDownloadLeavesOnlyWhatWasThere) {
  server_.requireLogin("alice", "right");
  signIn("alice", "right");
  push(makeProject("no-meta").string(), "no-meta");
  server_.createRepo("you/empty.git");
  SilentServer silent;

  struct Case {
    std::string address;
    std::string message;
    std::string token = "right";
  } cases[] = {
      {repoURL("no-meta"),
       "that repository isn’t an Oakscribe project, so the downloaded copy was removed: "},
      {repoURL("empty"), "that repository is empty, so there’s no book in it to open"},
      {repoURL("missing"),
       "couldn’t find that repository. Check the address, and that the GitHub account you signed "
       "in with can open it"},
      // A GitHub SSH address goes over https and never gets the SSH message.
      {"git@127.0.0.1:you/missing.git",
       "couldn’t find that repository. Check the address, and that the GitHub account you signed "
       "in with can open it"},
      {repoURL("no-meta"),
       "couldn’t sign in to that repository. Sign in to GitHub and try again — your sign-in may "
       "have expired",
       "wrong"},
      {"git@elsewhere.invalid:you/book.git",
       "that’s an SSH address, which Oakscribe can’t use. Use the https:// address instead, or "
       "sign in to GitHub and pick the book from your list"},
      {silent.url() + "/you/book.git",
       "couldn’t reach the server. Check your internet connection and that the address is "
       "correct"},
      {closedPortURL() + "/you/book.git",
       "couldn’t reach the server. Check your internet connection and that the address is "
       "correct"},
  };
  transferLimit_ = std::chrono::seconds(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    signIn("alice", c.token);
    auto started = std::chrono::steady_clock::now();
    auto cloned = cloneOnDesk(c.address);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    ASSERT_FALSE(cloned);
    EXPECT_TRUE(cloned.error().message.starts_with(c.message)) << cloned.error().message;
    expectDeskUntouched();
  }
}

TEST_F(GitCloneTest, NoAddressACancelledDialogOrAPlaceInsideABook) {
  auto blank = gitClone(withDialogs().services(), " \t");
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error().message, "enter a repository URL");
  EXPECT_TRUE(shell_.shownDialogs().empty());

  shell_.queueAnswers({""});
  auto cancelled = gitClone(withDialogs().services(), repoURL("book"));
  ASSERT_TRUE(cancelled);
  EXPECT_FALSE(cancelled->has_value());

  publish("my-novel");
  ASSERT_TRUE(cloneOnDesk(repoURL("my-novel")));
  fs::path inside = desk_ / "my-novel" / "manuscript";
  shell_.queueAnswers({inside.string()});
  int requests = server_.requestCount();
  auto nested = gitClone(withDialogs().services(), repoURL("my-novel"));
  ASSERT_FALSE(nested);
  EXPECT_EQ(server_.requestCount(), requests);
  EXPECT_FALSE(fs::exists(inside / "my-novel"));
}

// A published book holding links out of itself comes down with each link as
// a plain file of its target's name, so no later operation can follow it.
TEST_F(GitCloneTest, LinksInADownloadedBookArePlainFiles) {
  fs::path computer = temp_ / "first-links";
  fs::create_directories(computer);
  shell_.queueAnswers({computer.string()});
  auto created = createProject(withDialogs().services(), "Links");
  ASSERT_TRUE(created && *created);
  fs::path book = (*created)->path;
  writeText(temp_ / "private.key", "secret");
  fs::create_symlink(temp_ / "private.key", book / "manuscript" / "notes.md");
  fs::remove_all(book / "characters");
  fs::create_directory_symlink("../../..", book / "characters");
  push(book.string(), "links");

  auto cloned = cloneOnDesk(repoURL("links"));
  ASSERT_TRUE(cloned && *cloned) << (cloned ? "" : cloned.error().message);
  fs::path folder = desk_ / "links";
  EXPECT_FALSE(fs::is_symlink(folder / "manuscript" / "notes.md"));
  EXPECT_EQ(readText(folder / "manuscript" / "notes.md"), (temp_ / "private.key").string());
  EXPECT_FALSE(fs::is_symlink(folder / "characters"));
  EXPECT_EQ(git(folder, {"config", "core.symlinks"}), "false\n");
}

}  // namespace
}  // namespace oak::test
