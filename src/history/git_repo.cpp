/*
 * Opens a book's repository, turns libgit2's failures into Error values and answers small
 * questions about state, configuration and references. openRepository starts the library itself
 * and returns a handle that owns the repository; the other functions borrow the raw pointer, so
 * that handle must outlive the calls.
 */
#include "history/git_repo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string_view>

#include "history/git_transfer.h"

namespace oak {

void ensureGitLibrary() {
  static std::once_flag once;
  // The stream is registered second because libgit2's stream registry is set up by its
  // initialisation.
  std::call_once(once, [] {
    git_libgit2_init();
    registerTransferStream();
  });
}

Error gitError() {
  const git_error* e = git_error_last();
  // The message is copied at once, since a later library call on this thread may replace it. Call
  // this directly after the failure.
  return Error{e && e->message ? e->message : "unknown Git error", {}};
}

namespace {

const std::error_code kOtherOwner = std::make_error_code(std::errc::permission_denied);

// Whether a history is there and another account owns it or its folder.
// libgit2 1.5 refuses such a history with GIT_ENOTFOUND when no
// safe.directory is configured, which would read as "no history".
bool historyOfAnotherAccount(const std::string& folder) {
  struct stat history {};
  struct stat book {};
  // lstat judges a linked .git by the link's own owner. If either lookup fails the answer is false
  // and the library's own error is reported instead.
  if (::lstat((folder + "/.git").c_str(), &history) != 0) return false;
  if (::stat(folder.c_str(), &book) != 0) return false;
  return history.st_uid != ::geteuid() || book.st_uid != ::geteuid();
}

}  // namespace

Result<RepoHandle> openRepository(const std::string& folder) {
  ensureGitLibrary();
  git_repository* repo = nullptr;
  int rc = git_repository_open_ext(&repo, folder.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr);
  // The ownership test runs only after a failure, so it changes the wording of an error and never
  // blocks a repository that opened.
  if (rc == GIT_EOWNER || (rc != 0 && historyOfAnotherAccount(folder))) {
    return fail(
        Error{"this book’s version history belongs to another user account on this "
              "computer, so Oakscribe won’t use it. Make a copy of the book that is "
              "yours, or ask that user to back it up",
              kOtherOwner});
  }
  if (rc != 0) return fail(gitError());
  RepoHandle handle(repo);
  if (git_repository_is_bare(repo)) return fail("repository at " + quote(folder) + " is bare");
  return handle;
}

bool isOwnedByOtherUser(const Error& error) {
  // The cause alone could come from an ordinary permission error, so the sentence's opening must
  // match too. Changing the start of the message in openRepository means changing it here.
  return error.cause == kOtherOwner && error.message.starts_with("this book’s version history");
}

Status checkOnBranchAtRest(git_repository* repo) {
  if (git_repository_state(repo) != GIT_REPOSITORY_STATE_NONE) {
    return fail(
        "this book’s history is in the middle of a merge or rebase started outside Oakscribe. "
        "Finish or cancel it with Git, then try again");
  }
  // A branch with no commits yet is not detached and passes.
  if (git_repository_head_detached(repo) == 1) {
    return fail(
        "this book’s history isn’t on a branch right now (Git calls it a detached HEAD). Switch "
        "back to a branch with Git, then try again");
  }
  return {};
}

std::string configString(git_config* config, const char* name) {
  git_buf value = GIT_BUF_INIT;
  if (git_config_get_string_buf(&value, config, name) != 0) return "";
  std::string text(value.ptr, value.size);
  git_buf_dispose(&value);
  return text;
}

Result<ConfigHandle> ownConfig(git_repository* repo) {
  git_config* all = nullptr;
  git_config* local = nullptr;
  if (git_repository_config(&all, repo) != 0) return fail(gitError());
  ConfigHandle allHandle(all);
  if (git_config_open_level(&local, all, GIT_CONFIG_LEVEL_LOCAL) != 0) return fail(gitError());
  return ConfigHandle(local);
}

bool resolveCommit(git_repository* repo, const std::string& name, git_oid& id) {
  // On false, as for a branch without commits, `id` must not be used.
  return git_reference_name_to_id(&id, repo, name.c_str()) == 0;
}

std::string shortBranch(const std::string& refName) {
  constexpr std::string_view heads = "refs/heads/";
  return refName.starts_with(heads) ? refName.substr(heads.size()) : refName;
}

}  // namespace oak
