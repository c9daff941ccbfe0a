/*
 * Runs gitInit, gitStatus, gitCommit and gitLog on small project folders and checks what they
 * report against what git itself says about the same folder. State passes from call to call
 * through the repository on disk, so a test can mix the program's calls with plain git commands.
 * gitInit has to come before gitCommit, because a commit on a folder without history is an error.
 * The reported account comes from the stored credential, and the author of a version from git's
 * configuration, that credential or a fixed fallback.
 */
#include "history/git_history.h"

#include <gtest/gtest.h>

#include "history/git_fixture.h"

namespace oak::test {
namespace {

namespace fs = std::filesystem;

class GitHistory : public GitFixture {};

// A folder without a repository is a normal answer, not an error: the repository fields stay empty
// or zero, while signedIn and githubUser are filled from the stored credential, which does not
// depend on the folder.
TEST_F(GitHistory, StatusOfAFolderWithoutHistoryStillReportsTheAccount) {
  signIn("alice", "token-1");
  fs::path project = makeProject("book");
  auto state = gitStatus(app().services(), project.string());
  ASSERT_TRUE(state);
  EXPECT_FALSE(state->isRepo);
  EXPECT_EQ(state->branch, "");
  EXPECT_FALSE(state->hasRemote);
  EXPECT_EQ(state->remoteUrl, "");
  EXPECT_FALSE(state->dirty);
  EXPECT_EQ(state->changeCount, 0);
  EXPECT_TRUE(state->signedIn);
  EXPECT_EQ(state->githubUser, "alice");
}

TEST_F(GitHistory, InitMakesAStandardRepositoryOnMainWithOneVersion) {
  fs::path project = makeProject("book");
  auto state = gitInit(app().services(), project.string());
  ASSERT_TRUE(state) << state.error().message;
  EXPECT_TRUE(state->isRepo);
  EXPECT_EQ(state->branch, "main");
  EXPECT_FALSE(state->dirty);
  EXPECT_FALSE(state->signedIn);

  EXPECT_EQ(readText(project / ".gitignore"), ".tmp-*\n.DS_Store\n");
  // The size guards against line-ending translation: ".tmp-*" and its newline are 7 bytes,
  // ".DS_Store" and its newline are 10, together 17.
  EXPECT_EQ(fs::file_size(project / ".gitignore"), 17u);
  EXPECT_EQ(git(project, {"symbolic-ref", "HEAD"}), "refs/heads/main\n");
  // Empty output means that index, files and commit agree in git's own view, so the first version
  // left nothing half staged.
  EXPECT_EQ(git(project, {"status", "--porcelain"}), "");
  EXPECT_EQ(git(project, {"ls-files"}), ".gitignore\nmanuscript/chapter-01.md\n");
  git(project, {"fsck", "--strict", "--no-progress"});

  // A count of 0 asks for the default limit, not for no entries.
  auto log = gitLog(project.string(), 0);
  ASSERT_TRUE(log);
  ASSERT_EQ(log->size(), 1u);
  EXPECT_EQ((*log)[0].message, "Initial version");
  EXPECT_EQ((*log)[0].hash, revParse(project, "HEAD").substr(0, 7));
  // The expected day is read back from the commit rather than from the clock, so a run across
  // midnight still passes. The cut at ten characters drops git's newline.
  EXPECT_EQ((*log)[0].date,
            git(project, {"log", "-1", "--format=%ad", "--date=short"}).substr(0, 10));

  // A second call finds the repository and changes nothing.
  std::string head = revParse(project, "HEAD");
  // With a new file present, a second gitInit that made another version would move HEAD and clear
  // the dirty flag. The unchanged HEAD and the count of 1 rule that out.
  writeText(project / "notes.txt", "new\n");
  auto again = gitInit(app().services(), project.string());
  ASSERT_TRUE(again);
  EXPECT_EQ(revParse(project, "HEAD"), head);
  EXPECT_TRUE(again->dirty);
  EXPECT_EQ(again->changeCount, 1);
}

TEST_F(GitHistory, InitKeepsTheProjectsOwnIgnoreFile) {
  fs::path project = makeProject("book");
  writeText(project / ".gitignore", "drafts/\n");
  ASSERT_TRUE(gitInit(app().services(), project.string()));
  EXPECT_EQ(readText(project / ".gitignore"), "drafts/\n");
}

// Plain git init would create the missing folder, so the test also checks that the failed call
// left nothing on disk.
TEST_F(GitHistory, InitOnAMissingFolderFails) {
  auto state = gitInit(app().services(), (temp_ / "nowhere").string());
  EXPECT_FALSE(state);
  EXPECT_FALSE(fs::exists(temp_ / "nowhere"));
}

TEST_F(GitHistory, CommitRecordsNewChangedAndDeletedFilesButNeverTemporaryOnes) {
  fs::path project = makeProject("book");
  writeText(project / "outline.json", "{}\n");
  ASSERT_TRUE(gitInit(app().services(), project.string()));

  writeText(project / "manuscript" / "chapter-01.md", "# One\n\nIt began again.\n");
  writeText(project / "characters" / "character-01.json", "{}\n");
  fs::remove(project / "outline.json");
  writeText(project / "manuscript" / ".tmp-chapter-02.md-123", "half written");
  auto before = gitStatus(app().services(), project.string());
  ASSERT_TRUE(before);
  EXPECT_TRUE(before->dirty);
  // Three changes: chapter-01.md modified, character-01.json new, outline.json deleted. The .tmp-
  // file is left out because the .gitignore written by gitInit covers it.
  EXPECT_EQ(before->changeCount, 3);

  auto state = gitCommit(app().services(), project.string(), "  Second draft\n");
  ASSERT_TRUE(state) << state.error().message;
  EXPECT_FALSE(state->dirty);
  // The message has lost its surrounding blanks. Without --no-renames git would pair the deleted
  // outline.json with the new character-01.json, as both hold the same "{}" text, and print one
  // rename in place of the A and D lines.
  EXPECT_EQ(git(project, {"show", "--no-renames", "--name-status", "--format=%B", "HEAD"}),
            "Second draft\n\nA\tcharacters/character-01.json\nM\tmanuscript/chapter-01.md\n"
            "D\toutline.json\n");
  // The "!!" mark is git's sign for an ignored file: the temporary file is still on disk, and it
  // is the one thing that differs from the commit.
  EXPECT_EQ(git(project, {"status", "--porcelain", "--ignored"}),
            "!! manuscript/.tmp-chapter-02.md-123\n");
}

// Saving with nothing to save succeeds, so callers need not check for changes first; the unchanged
// HEAD shows that no empty version was made.
TEST_F(GitHistory, CommitWithNothingChangedMakesNoVersion) {
  fs::path project = makeProject("book");
  ASSERT_TRUE(gitInit(app().services(), project.string()));
  std::string head = revParse(project, "HEAD");
  auto state = gitCommit(app().services(), project.string(), "nothing");
  ASSERT_TRUE(state);
  EXPECT_EQ(revParse(project, "HEAD"), head);
}

// After git add the file and the index agree, so a check for changes that compared just those two
// would find nothing. The commit must also compare the index with HEAD.
TEST_F(GitHistory, CommitCountsAChangeStagedEarlier) {
  fs::path project = makeProject("book");
  ASSERT_TRUE(gitInit(app().services(), project.string()));
  writeText(project / "extra.md", "x\n");
  git(project, {"add", "extra.md"});
  ASSERT_TRUE(gitCommit(app().services(), project.string(), "staged elsewhere"));
  EXPECT_EQ(git(project, {"log", "-1", "--format=%s"}), "staged elsewhere\n");
}

TEST_F(GitHistory, MessagesBlankOrOfSeveralLines) {
  fs::path project = makeProject("book");
  ASSERT_TRUE(gitInit(app().services(), project.string()));

  writeText(project / "a.md", "a\n");
  // A message of blanks is empty once trimmed, and the commit then gets a generated one with the
  // time.
  ASSERT_TRUE(gitCommit(app().services(), project.string(), " \n\t "));
  std::string snapshot = git(project, {"log", "-1", "--format=%B"});
  ASSERT_EQ(snapshot.size(), std::string("Snapshot 2024-01-01T00:00:00Z\n").size()) << snapshot;
  EXPECT_TRUE(snapshot.starts_with("Snapshot 20")) << snapshot;
  // "Snapshot " takes 9 characters, so the T after the ten-character date is at index 19 and the
  // closing Z at 9 + 19 = 28, followed by git's newline. Checking these positions tests the format
  // without knowing the time.
  EXPECT_EQ(snapshot.substr(19, 1) + snapshot.substr(28), "TZ\n") << snapshot;

  writeText(project / "b.md", "b\n");
  ASSERT_TRUE(gitCommit(app().services(), project.string(), "Subject line\n\nMore about it."));
  EXPECT_EQ(git(project, {"log", "-1", "--format=%B"}), "Subject line\n\nMore about it.\n");
  // The log entry holds the first line of the message, although the commit keeps the whole text.
  auto log = gitLog(project.string(), 1);
  ASSERT_TRUE(log);
  ASSERT_EQ(log->size(), 1u);
  EXPECT_EQ((*log)[0].message, "Subject line");
}

TEST_F(GitHistory, CommitOnAFolderWithoutHistoryFails) {
  fs::path project = makeProject("book");
  EXPECT_FALSE(gitCommit(app().services(), project.string(), "x"));
}

// One mix of identity sources and the author it must give. Name and e-mail are taken as a pair
// from one source: an e-mail without a name, or a name without an e-mail, is passed over rather
// than completed from the account.
struct IdentityCase {
  const char* name;
  const char* globalConfig;  // written to ~/.gitconfig
  // Null leaves the repository's configuration alone.
  const char* repoEmail;     // set in the repository's own configuration
  const char* account;       // stored credential's account; null: signed out
  const char* expected;
};

TEST_F(GitHistory, AuthorComesFromConfigurationOrSignInOrTheFallback) {
  const IdentityCase cases[] = {
      {"configured", "[user]\n\tname = Ada\n\temail = ada@example.org\n", nullptr, "alice",
       "Ada <ada@example.org>"},
      {"repository e-mail only, signed in", "", "ada@example.org", "alice",
       "alice <alice@users.noreply.github.com>"},
      {"name only, signed out", "[user]\n\tname = Ada\n", nullptr, nullptr,
       "Oakscribe <writer@oakscribe.invalid>"},
      {"signed in without a login", "", nullptr, "x-access-token",
       "Oakscribe <writer@oakscribe.invalid>"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeText(home_ / ".gitconfig", c.globalConfig);
    // The configuration file and the credential outlive a pass of the loop, so both are reset
    // here; otherwise the signed-out case would still find alice from the case before.
    keychainErase(*secrets_);
    if (c.account) signIn(c.account, "token");
    fs::path project = makeProject("book-" + std::to_string(++n));
    ASSERT_TRUE(gitInit(app().services(), project.string()));
    // This must follow gitInit, which creates the configuration it writes to, and precede the
    // commit whose author is checked.
    if (c.repoEmail) git(project, {"config", "user.email", c.repoEmail});
    writeText(project / "more.md", "more\n");
    ASSERT_TRUE(gitCommit(app().services(), project.string(), "more"));
    // Author and committer must both carry the chosen identity, hence the expected text twice.
    EXPECT_EQ(git(project, {"log", "-1", "--format=%an <%ae>|%cn <%ce>"}),
              std::string(c.expected) + "|" + c.expected + "\n");
  }
}

TEST_F(GitHistory, DetachedHeadReportsHeadAndNoCounts) {
  fs::path project = makeProject("book");
  ASSERT_TRUE(gitInit(app().services(), project.string()));
  // Detaching makes HEAD name a commit instead of a branch. Without a branch there is no upstream
  // to count against, so both counts are 0.
  git(project, {"checkout", "--quiet", "--detach"});
  auto state = gitStatus(app().services(), project.string());
  ASSERT_TRUE(state);
  EXPECT_EQ(state->branch, "HEAD");
  EXPECT_EQ(state->ahead, 0);
  EXPECT_EQ(state->behind, 0);
}

// The history forks after the shared versions: three versions on elsewhere, one on main. Seen from
// main, that is 1 ahead and 3 behind.
TEST_F(GitHistory, AheadAndBehindCountVersionsOnEachSideOfTheUpstream) {
  fs::path project = makeProject("book");
  ASSERT_TRUE(gitInit(app().services(), project.string()));
  for (int i = 0; i < 2; ++i) {
    writeText(project / ("shared-" + std::to_string(i) + ".md"), "x\n");
    ASSERT_TRUE(gitCommit(app().services(), project.string(), "shared"));
  }
  std::string base = revParse(project, "HEAD");
  git(project, {"checkout", "--quiet", "-b", "elsewhere"});
  for (int i = 0; i < 3; ++i) {
    writeText(project / ("theirs-" + std::to_string(i) + ".md"), "x\n");
    ASSERT_TRUE(gitCommit(app().services(), project.string(), "theirs"));
  }
  // Writes the tracking reference by hand, as a fetch would have done, so no server is needed.
  git(project, {"update-ref", "refs/remotes/origin/main", "elsewhere"});
  git(project, {"checkout", "--quiet", "main"});
  writeText(project / "mine.md", "x\n");
  ASSERT_TRUE(gitCommit(app().services(), project.string(), "mine"));

  // Commits but no branch section: nothing to compare with.
  auto untracked = gitStatus(app().services(), project.string());
  ASSERT_TRUE(untracked);
  EXPECT_EQ(untracked->ahead, 0);
  EXPECT_EQ(untracked->behind, 0);

  // No remote named origin is configured here: these two keys and the tracking reference are
  // enough for the counts.
  git(project, {"config", "branch.main.remote", "origin"});
  git(project, {"config", "branch.main.merge", "refs/heads/main"});
  auto tracked = gitStatus(app().services(), project.string());
  ASSERT_TRUE(tracked);
  EXPECT_EQ(tracked->ahead, 1);
  EXPECT_EQ(tracked->behind, 3);
}

TEST_F(GitHistory, LogIsNewestFirstWithinItsLimit) {
  fs::path project = makeProject("book");
  ASSERT_TRUE(gitInit(app().services(), project.string()));
  for (int i = 1; i <= 24; ++i) {
    writeText(project / "count.md", std::to_string(i));
    git(project, {"add", "count.md"});
    // Distinct committer times keep the order certain.
    std::string when = "2099-01-01T00:00:" + std::to_string(10 + i);
    // Sets both the author time and the committer time, which gitCommit offers no way to choose.
    // The seconds run from 11 to 34, and the year places all 24 versions after the one gitInit
    // made at the present time.
    git(project, {"commit", "--quiet", "-m", "version " + std::to_string(i), "--date=" + when},
        {{"GIT_COMMITTER_DATE", when}});
  }
  // The history has 25 versions, 24 from the loop and one from gitInit. Zero and negative counts
  // fall back to 20, and 100 returns the 25 there are.
  struct {
    std::int64_t count;
    std::size_t expected;
  } limits[] = {{0, 20}, {-3, 20}, {10, 10}, {100, 25}};
  for (const auto& l : limits) {
    auto log = gitLog(project.string(), l.count);
    ASSERT_TRUE(log);
    EXPECT_EQ(log->size(), l.expected) << l.count;
  }
  auto log = gitLog(project.string(), 2);
  ASSERT_TRUE(log);
  EXPECT_EQ((*log)[0].message, "version 24");
  EXPECT_EQ((*log)[0].date, "2099-01-01");
}

TEST_F(GitHistory, LogOfNoHistoryIsEmpty) {
  fs::path empty = makeProject("empty");
  git(empty, {"init", "--quiet"});
  // Three ways to have no history: a repository whose branch has no commit yet, a folder without a
  // repository, and a path that does not exist. Each gives an empty list, not an error.
  for (const fs::path& folder : {empty, makeProject("plain"), temp_ / "missing"}) {
    auto log = gitLog(folder.string(), 0);
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->empty()) << folder;
  }
}

// The day is taken in the author's own offset. 23:30 at +09:00 is still 1 March there, while a
// reader at +12:00 would already have 02:30 on 2 March.
TEST_F(GitHistory, DateIsTheAuthorsOwnCalendarDay) {
  fs::path project = makeProject("book");
  git(project, {"init", "--quiet"});
  git(project, {"add", "."});
  git(project, {"-c", "user.name=T", "-c", "user.email=t@example.invalid", "commit", "--quiet",
                "-m", "late", "--date=2024-03-01T23:30:00+09:00"});
  auto log = gitLog(project.string(), 0);
  ASSERT_TRUE(log);
  ASSERT_EQ(log->size(), 1u);
  EXPECT_EQ((*log)[0].date, "2024-03-01");
}

}  // namespace
}  // namespace oak::test
