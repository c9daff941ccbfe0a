#pragma once
// The Git library's handles, owned for the length of one call, and its
// errors as values.
#include <git2.h>

#include <memory>
#include <string>

#include "core/result.h"

namespace oak {

// Starts the library once per process (and the network stream that keeps
// the time limit, see git_transfer.h). The programs call it first thing:
// the library's error handling is not ready before it.
void ensureGitLibrary();

template <class T, void (*Free)(T*)>
struct GitFree {
  void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)>
using GitHandle = std::unique_ptr<T, GitFree<T, Free>>;

using RepoHandle = GitHandle<git_repository, git_repository_free>;
using ConfigHandle = GitHandle<git_config, git_config_free>;
using CommitHandle = GitHandle<git_commit, git_commit_free>;
using ReferenceHandle = GitHandle<git_reference, git_reference_free>;
using RemoteHandle = GitHandle<git_remote, git_remote_free>;
using IndexHandle = GitHandle<git_index, git_index_free>;
using TreeHandle = GitHandle<git_tree, git_tree_free>;
using StatusListHandle = GitHandle<git_status_list, git_status_list_free>;
using RevwalkHandle = GitHandle<git_revwalk, git_revwalk_free>;
using SignatureHandle = GitHandle<git_signature, git_signature_free>;

// The library's message for the failure that just happened on this thread.
Error gitError();

// The repository whose `.git` is in exactly this folder; parent folders are
// not searched and a bare repository does not count. A repository owned by
// another user account is refused, as Git does (its configuration could
// make Git run programs): the error then says so in a plain sentence.
Result<RepoHandle> openRepository(const std::string& folder);
bool isOwnedByOtherUser(const Error& error);

// Refuses to change a history that is in the middle of a merge, rebase or
// the like, or not on a branch: such states are for Git itself to finish.
Status checkOnBranchAtRest(git_repository* repo);

// A configuration value, or "" when unset.
std::string configString(git_config* config, const char* name);
// The repository's own configuration file, without the user's.
Result<ConfigHandle> ownConfig(git_repository* repo);
// The commit a reference points at, following symbolic references.
bool resolveCommit(git_repository* repo, const std::string& name, git_oid& id);
// "main" for "refs/heads/main"; other names unchanged.
std::string shortBranch(const std::string& refName);

}  // namespace oak
