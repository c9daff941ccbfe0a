#pragma once
// The version history in a project folder: its state, snapshots of every
// file, and the list of recent versions. Each call opens the repository
// afresh and lets it go.
#include <git2.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/records.h"
#include "core/result.h"
#include "core/services.h"
#include "history/git_repo.h"

namespace oak {

class SecretBackend;

// Who signs new versions when the Git configuration names nobody.
struct AuthorFallback {
  SecretBackend& secrets;
  std::string email;  // the build's address in a reserved domain
};

// The state of the project's history and of the GitHub sign-in. Fails only
// for a history that belongs to another user: "no history" would be wrong.
Result<GitState> gitStatus(const std::string& folder, SecretBackend& secrets);
Result<GitState> gitStatus(Services& services, const std::string& path);

// The history operations. Turning history on again is harmless; an empty
// message becomes "Snapshot <time>"; the log lists `count` versions (20
// when not positive), newest first, and is empty without a history.
Result<GitState> gitInit(Services& services, const std::string& path);
Result<GitState> gitCommit(Services& services, const std::string& path, const std::string& message);
Result<std::vector<GitCommitInfo>> gitLog(const std::string& path, std::int64_t count);

// Stages every change (deletions included) and commits it. False, and no
// commit, when nothing changed. Our own temporary files are never staged,
// and a file that goes away while staging is skipped.
Result<bool> commitAll(git_repository* repo, const std::string& message,
                       const AuthorFallback& fallback);
Result<SignatureHandle> commitAuthor(git_repository* repo, const AuthorFallback& fallback);

// "main" for refs/heads/main, "HEAD" when detached, "" when HEAD is unreadable.
std::string currentBranch(git_repository* repo);
// The first address of remote "origin" exactly as configured, or "".
std::string originURL(git_repository* repo);
// Paths that differ from the last version, untracked ones included.
Result<std::int64_t> changeCount(git_repository* repo);
// Versions on the branch that its upstream lacks, and the reverse; (0, 0)
// without tracking information.
std::pair<std::int64_t, std::int64_t> aheadBehind(git_repository* repo, const std::string& branch);

}  // namespace oak
