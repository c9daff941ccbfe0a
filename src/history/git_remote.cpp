/*
 * Connects a book's Git history to one remote, origin, and moves versions to and from it. Push and
 * pull open the repository from its path, insist on a branch at rest and a stored address, then
 * talk through a remote object held in memory while a Transfer supplies the deadline and the
 * credentials. Since that object carries no configuration, refspecs are spelled out here and push
 * records the remote-tracking reference by hand. Pull moves the branch forward or refuses; it
 * creates no merge. Each operation ends by returning a fresh gitStatus.
 */
#include "history/git_remote.h"

#include "core/text.h"
#include "history/credential_store.h"
#include "history/git_address.h"
#include "history/git_errors.h"
#include "history/git_history.h"
#include "history/git_repo.h"

namespace oak {

namespace {

constexpr const char* kNotConnected = "this book isn’t connected to GitHub yet";
constexpr const char* kUnsavedChanges =
    "save a version of your recent changes first, then get the latest";
constexpr const char* kNeedsMerge =
    "this book has changed both here and on GitHub since it was last synced, and Oakscribe "
    "can’t combine the two automatically. Back up from the computer with the newest work, then "
    "get the latest everywhere else";

// The leading plus lets a fetch overwrite a tracking reference even when the remote branch was
// rewritten; local branches are not touched by it. With it refs/heads/main arrives as
// refs/remotes/origin/main. Both the stored configuration and gitPull's fetch use this text, so
// they stay in step.
constexpr const char* kTrackingMapping = "+refs/heads/*:refs/remotes/origin/*";

// The library's remote lookup and creation rewrite addresses through
// "insteadOf" settings by matching every configuration entry against a
// pattern, which in libgit2 1.5 leaks on each entry that does not match; the
// remote is therefore read and written here directly.

// A connection to `url` that stands for "origin" but reads nothing of its
// configuration; the refs it touches are named explicitly.
Result<RemoteHandle> connectionTo(git_repository* repo, const std::string& url) {
  // No name is set in the options, so libgit2 makes an anonymous remote that exists only in memory
  // and writes nothing to the configuration.
  git_remote_create_options options = GIT_REMOTE_CREATE_OPTIONS_INIT;
  options.repository = repo;
  options.flags = GIT_REMOTE_CREATE_SKIP_INSTEADOF | GIT_REMOTE_CREATE_SKIP_DEFAULT_FETCHSPEC;
  git_remote* remote = nullptr;
  if (git_remote_create_with_opts(&remote, url.c_str(), &options) != 0) return fail(gitError());
  return RemoteHandle(remote);
}

// Names of the entries of the repository's own configuration that begin
// with `prefix`.
Result<std::vector<std::string>> ownEntries(git_config* config, const std::string& prefix) {
  git_config_iterator* entries = nullptr;
  if (git_config_iterator_new(&entries, config) != 0) return fail(gitError());
  std::vector<std::string> names;
  git_config_entry* entry = nullptr;
  while (git_config_next(&entry, entries) == 0) {
    // The entry belongs to the iterator and lasts only until the next step, so its name is copied.
    // A key with several values is listed once per value.
    if (std::string_view(entry->name).starts_with(prefix)) names.emplace_back(entry->name);
  }
  git_config_iterator_free(entries);
  return names;
}

// Removes the remote's own section but, unlike the library's remote
// deletion, keeps branch sections and remote-tracking references.
Status replaceOrigin(git_repository* repo, const std::string& url) {
  auto config = ownConfig(repo);
  if (!config) return fail(config.error());
  auto names = ownEntries(config->get(), "remote.origin.");
  if (!names) return fail(names.error());
  for (const std::string& name : *names) {
    int rc = git_config_delete_multivar(config->get(), name.c_str(), ".*");
    // A key listed twice, such as two remote.origin.fetch lines, loses all its values on the first
    // deletion; the second then finds nothing, which counts as done.
    if (rc != 0 && rc != GIT_ENOTFOUND) return fail(gitError());
  }
  // An empty address stops after the deletion, which is how a book is disconnected.
  if (url.empty()) return {};
  if (git_config_set_string(config->get(), "remote.origin.url", url.c_str()) != 0 ||
      git_config_set_string(config->get(), "remote.origin.fetch", kTrackingMapping) != 0) {
    return fail(gitError());
  }
  return {};
}

// The branch section a first push leaves behind, so the status can count
// versions ahead and behind. Best effort.
void trackOrigin(git_repository* repo, const std::string& branch, const std::string& ref) {
  auto config = ownConfig(repo);
  if (!config) return;
  // The closing dot keeps the prefix exact: "branch.main." does not match entries of a branch
  // called "mainline".
  std::string section = "branch." + branch + ".";
  auto existing = ownEntries(config->get(), section);
  // One entry of any kind under the branch is enough to leave the section alone, so tracking set
  // up with Git itself is kept.
  if (!existing || !existing->empty()) return;
  git_config_set_string(config->get(), (section + "remote").c_str(), "origin");
  git_config_set_string(config->get(), (section + "merge").c_str(), ref.c_str());
}

// The commit the remote's `ref` pointed at during the last connection.
Result<git_oid> advertised(git_remote* remote, const std::string& ref) {
  const git_remote_head** heads = nullptr;
  size_t count = 0;
  // The list is the one received on connecting, so the remote must have been connected before this
  // call. The remote owns the array; the id is handed back by value.
  if (git_remote_ls(&heads, &count, remote) != 0) return fail(gitError());
  for (size_t i = 0; i < count; ++i) {
    if (ref == heads[i]->name) return heads[i]->oid;
  }
  return fail("couldn’t find remote ref " + ref);
}

// Moves the branch to `target` and the working files with it, when that
// loses nothing; never merges.
Status fastForward(git_repository* repo, const std::string& ref, const git_oid& target) {
  git_oid local;
  bool hasLocal = resolveCommit(repo, ref, local);
  // Already there, or ahead: with local history A-B-C and target B there is nothing to get.
  // Equality is tested separately because a commit is not its own descendant.
  if (hasLocal &&
      (git_oid_equal(&local, &target) || git_graph_descendant_of(repo, &local, &target) == 1)) {
    return {};
  }
  // Any answer but 1 refuses, so a failed ancestry check also stops here before files change. A
  // branch without a commit skips both checks and simply takes the target.
  if (hasLocal && git_graph_descendant_of(repo, &target, &local) != 1) return fail(kNeedsMerge);
  git_commit* commit = nullptr;
  if (git_commit_lookup(&commit, repo, &target) != 0) return fail(gitError());
  CommitHandle commitHandle(commit);
  git_checkout_options checkout = GIT_CHECKOUT_OPTIONS_INIT;
  checkout.checkout_strategy = GIT_CHECKOUT_SAFE;
  git_reference* moved = nullptr;
  // Files first, reference second. Checkout compares the working files with the commit HEAD names,
  // so moving the branch earlier would give it the wrong baseline, and a checkout stopped by a
  // conflict leaves the branch where it was. The old id passed to the reference call makes it fail
  // if the branch moved meanwhile.
  if (git_checkout_tree(repo, reinterpret_cast<git_object*>(commit), &checkout) != 0 ||
      git_reference_create_matching(&moved, repo, ref.c_str(), &target, 1,
                                    hasLocal ? &local : nullptr, "pull: fast-forward") != 0) {
    return fail(gitError());
  }
  git_reference_free(moved);
  return {};
}

}  // namespace

std::optional<BasicAuth> authFor(const std::string& address, const std::string& webURL,
                                 SecretBackend& secrets) {
  // Checked before the store is read, so an address elsewhere never causes a keychain access.
  if (!onGitHubWeb(address, webURL)) return std::nullopt;
  KeychainEntry entry = keychainRead(secrets);
  if (entry.token.empty()) return std::nullopt;
  return BasicAuth{entry.account.empty() ? kUnknownLogin : entry.account, entry.token};
}

Transfer transferTo(const std::string& url, const AppConfig& config, SecretBackend& secrets) {
  // The lambda holds its own copy of the web address and so does not depend on `config` staying
  // alive. The time limit starts running here, when the Transfer is built, not at the first
  // connection.
  std::string web = config.githubWebURL;
  return Transfer(config.transferLimit, authFor(url, web, secrets),
                  [web](const std::string& address) { return onGitHubWeb(address, web); });
}

Result<GitState> gitSetRemote(SecretBackend& secrets, const std::string& path,
                              const std::string& url) {
  auto repo = openRepository(path);
  if (!repo) return fail(repo.error());
  // Trimming comes first, so an address of blanks alone also disconnects the book.
  if (auto replaced = replaceOrigin(repo->get(), std::string(trimSpace(url))); !replaced) {
    return fail(replaced.error());
  }
  return gitStatus(path, secrets);
}

Result<GitState> gitPush(const AppConfig& config, SecretBackend& secrets, const std::string& path) {
  auto repo = openRepository(path);
  if (!repo) return fail(repo.error());
  if (auto atRest = checkOnBranchAtRest(repo->get()); !atRest) return fail(atRest.error());
  std::string stored = originURL(repo->get());
  if (stored.empty()) return fail(kNotConnected);
  std::string branch = currentBranch(repo->get());
  std::string ref = "refs/heads/" + branch;
  std::string url = fetchURL(stored, config.githubWebURL);
  auto remote = connectionTo(repo->get(), url);
  if (!remote) return fail(remote.error());
  git_oid pushed;
  // `pushed` has a value only when this succeeds; hasCommit guards its use after the transfer.
  bool hasCommit = resolveCommit(repo->get(), ref, pushed);

  // The callbacks carry a pointer to this object, so it has to outlive the push.
  Transfer transfer = transferTo(url, config, secrets);
  git_push_options options = GIT_PUSH_OPTIONS_INIT;
  options.callbacks = transfer.callbacks();
  // Without a leading plus the push is not forced: a remote branch holding versions this book
  // lacks is refused, not overwritten.
  std::string refspec = ref + ":" + ref;
  char* refspecs[] = {refspec.data()};
  git_strarray mapping{refspecs, 1};
  if (int rc = git_remote_push(remote->get(), &mapping, &options); rc != 0) {
    return fail(friendlyPushError(transfer.failure(rc)));
  }
  // The push can return 0 although the remote turned the reference down, so the collected refusals
  // are checked as well, before anything local records a success.
  if (!transfer.refused().empty()) {
    return fail(friendlyPushError(gitFault(GitFault::refused, transfer.refused().front())));
  }
  if (hasCommit) {
    git_reference* tracking = nullptr;
    // The in-memory remote has no fetch mapping from which the library could work out this
    // reference, so it is set here to the commit just sent.
    if (git_reference_create(&tracking, repo->get(), ("refs/remotes/origin/" + branch).c_str(),
                             &pushed, 1, "update by push") != 0) {
      return fail(gitError());
    }
    git_reference_free(tracking);
  }
  trackOrigin(repo->get(), branch, ref);
  return gitStatus(path, secrets);
}

Result<GitState> gitSetRemote(Services& services, const std::string& path, const std::string& url) {
  return gitSetRemote(services.secrets, path, url);
}

Result<GitState> gitPush(Services& services, const std::string& path) {
  return gitPush(services.config, services.secrets, path);
}

Result<GitState> gitPull(Services& services, const std::string& path) {
  auto repo = openRepository(path);
  if (!repo) return fail(repo.error());
  if (auto atRest = checkOnBranchAtRest(repo->get()); !atRest) return fail(atRest.error());
  std::string stored = originURL(repo->get());
  if (stored.empty()) return fail(kNotConnected);
  auto changes = changeCount(repo->get());
  if (!changes) return fail(changes.error());
  // Refused before any connection is made, so unsaved work costs no network wait and no file is at
  // risk from the checkout.
  if (*changes > 0) return fail(kUnsavedChanges);
  std::string ref = "refs/heads/" + currentBranch(repo->get());
  std::string url = fetchURL(stored, services.config.githubWebURL);
  auto remote = connectionTo(repo->get(), url);
  if (!remote) return fail(remote.error());

  Transfer transfer = transferTo(url, services.config, services.secrets);
  git_fetch_options options = GIT_FETCH_OPTIONS_INIT;
  options.callbacks = transfer.callbacks();
  // git_strarray takes plain char pointers, hence the cast on the constant.
  char* refspecs[] = {const_cast<char*>(kTrackingMapping)};
  git_strarray mapping{refspecs, 1};
  if (int rc = git_remote_fetch(remote->get(), &mapping, &options, "pull"); rc != 0) {
    return fail(friendlyAuthError(transfer.failure(rc)));
  }
  // This follows the fetch because it reads that connection's list, and fastForward needs the
  // target commit to be in the repository already.
  auto theirs = advertised(remote->get(), ref);
  if (!theirs) return fail(theirs.error());
  if (auto moved = fastForward(repo->get(), ref, *theirs); !moved) return fail(moved.error());
  return gitStatus(services, path);
}

}  // namespace oak
