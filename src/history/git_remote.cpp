#include "history/git_remote.h"

#include "app/app.h"
#include "documents/text_form.h"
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

// Remote "origin" with the address the network operation uses; the stored
// address is left as it is.
Result<RemoteHandle> originAt(git_repository* repo, const std::string& url) {
  git_remote* remote = nullptr;
  if (git_remote_lookup(&remote, repo, "origin") != 0) return fail(gitError());
  RemoteHandle handle(remote);
  if (git_remote_set_instance_url(remote, url.c_str()) != 0 ||
      git_remote_set_instance_pushurl(remote, url.c_str()) != 0) {
    return fail(gitError());
  }
  return handle;
}

// Removes the remote's own section but, unlike the library's remote
// deletion, keeps branch sections and remote-tracking references.
Status deleteOrigin(git_repository* repo) {
  auto config = ownConfig(repo);
  if (!config) return fail(config.error());
  std::vector<std::string> names;
  git_config_iterator* entries = nullptr;
  if (git_config_iterator_glob_new(&entries, config->get(), "^remote\\.origin\\.") != 0) {
    return fail(gitError());
  }
  git_config_entry* entry = nullptr;
  while (git_config_next(&entry, entries) == 0) names.emplace_back(entry->name);
  git_config_iterator_free(entries);
  for (const std::string& name : names) {
    int rc = git_config_delete_multivar(config->get(), name.c_str(), ".*");
    if (rc != 0 && rc != GIT_ENOTFOUND) return fail(gitError());
  }
  return {};
}

bool hasOrigin(git_repository* repo, Error& error) {
  git_remote* remote = nullptr;
  int rc = git_remote_lookup(&remote, repo, "origin");
  git_remote_free(remote);
  if (rc != 0 && rc != GIT_ENOTFOUND) error = gitError();
  return rc == 0;
}

// The branch section a first push leaves behind, so the status can count
// versions ahead and behind. Best effort.
void trackOrigin(git_repository* repo, const std::string& branch, const std::string& ref) {
  auto config = ownConfig(repo);
  if (!config) return;
  std::string section = "branch." + branch + ".";
  git_config_iterator* entries = nullptr;
  if (git_config_iterator_new(&entries, config->get()) != 0) return;
  bool exists = false;
  git_config_entry* entry = nullptr;
  while (!exists && git_config_next(&entry, entries) == 0) {
    exists = std::string_view(entry->name).starts_with(section);
  }
  git_config_iterator_free(entries);
  if (exists) return;
  git_config_set_string(config->get(), (section + "remote").c_str(), "origin");
  git_config_set_string(config->get(), (section + "merge").c_str(), ref.c_str());
}

// The commit the remote's `ref` pointed at during the last connection.
Result<git_oid> advertised(git_remote* remote, const std::string& ref) {
  const git_remote_head** heads = nullptr;
  size_t count = 0;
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
  if (hasLocal && (git_oid_equal(&local, &target) ||
                   git_graph_descendant_of(repo, &local, &target) == 1)) {
    return {};
  }
  if (hasLocal && git_graph_descendant_of(repo, &target, &local) != 1) return fail(kNeedsMerge);
  git_commit* commit = nullptr;
  if (git_commit_lookup(&commit, repo, &target) != 0) return fail(gitError());
  CommitHandle commitHandle(commit);
  git_checkout_options checkout = GIT_CHECKOUT_OPTIONS_INIT;
  checkout.checkout_strategy = GIT_CHECKOUT_SAFE;
  git_reference* moved = nullptr;
  if (git_checkout_tree(repo, reinterpret_cast<git_object*>(commit), &checkout) != 0 ||
      git_reference_create_matching(&moved, repo, ref.c_str(), &target, 1,
                                    hasLocal ? &local : nullptr, "pull: fast-forward") != 0) {
    return fail(gitError());
  }
  git_reference_free(moved);
  return {};
}

// A transfer under the build's time limit, with the GitHub credential when
// `url` is on GitHub's web host.
Transfer transferTo(const std::string& url, const AppConfig& config, SecretBackend& secrets) {
  std::string web = config.githubWebURL;
  return Transfer(config.transferLimit, authFor(url, web, secrets),
                  [web](const std::string& address) { return onGitHubWeb(address, web); });
}

}  // namespace

std::optional<BasicAuth> authFor(const std::string& address, const std::string& webURL,
                                 SecretBackend& secrets) {
  if (!onGitHubWeb(address, webURL)) return std::nullopt;
  KeychainEntry entry = keychainRead(secrets);
  if (entry.token.empty()) return std::nullopt;
  return BasicAuth{entry.account.empty() ? kUnknownLogin : entry.account, entry.token};
}

Result<GitState> App::GitSetRemote(const std::string& path, const std::string& url) {
  std::string address(trimSpace(url));
  auto repo = openRepository(path);
  if (!repo) return fail(repo.error());
  Error lookupError;
  if (hasOrigin(repo->get(), lookupError)) {
    if (auto deleted = deleteOrigin(repo->get()); !deleted) return fail(deleted.error());
  } else if (!lookupError.message.empty()) {
    return fail(lookupError);
  }
  if (!address.empty()) {
    git_remote* remote = nullptr;
    if (git_remote_create(&remote, repo->get(), "origin", address.c_str()) != 0) {
      return fail(gitError());
    }
    git_remote_free(remote);
  }
  return GitStatus(path);
}

Result<GitState> App::GitPush(const std::string& path) {
  auto repo = openRepository(path);
  if (!repo) return fail(repo.error());
  std::string stored = originURL(repo->get());
  if (stored.empty()) return fail(kNotConnected);
  std::string branch = currentBranch(repo->get());
  std::string ref = "refs/heads/" + branch;
  std::string url = fetchURL(stored, config_.githubWebURL);
  auto remote = originAt(repo->get(), url);
  if (!remote) return fail(remote.error());

  Transfer transfer = transferTo(url, config_, secrets());
  git_push_options options = GIT_PUSH_OPTIONS_INIT;
  options.callbacks = transfer.callbacks();
  std::string refspec = ref + ":" + ref;
  char* refspecs[] = {refspec.data()};
  git_strarray mapping{refspecs, 1};
  if (int rc = git_remote_push(remote->get(), &mapping, &options); rc != 0) {
    return fail(friendlyPushError(transfer.failure(rc)));
  }
  if (!transfer.refused().empty()) {
    return fail(friendlyPushError(gitFault(GitFault::refused, transfer.refused().front())));
  }
  trackOrigin(repo->get(), branch, ref);
  return GitStatus(path);
}

Result<GitState> App::GitPull(const std::string& path) {
  auto repo = openRepository(path);
  if (!repo) return fail(repo.error());
  std::string stored = originURL(repo->get());
  if (stored.empty()) return fail(kNotConnected);
  auto changes = changeCount(repo->get());
  if (!changes) return fail(changes.error());
  if (*changes > 0) return fail(kUnsavedChanges);
  std::string ref = "refs/heads/" + currentBranch(repo->get());
  std::string url = fetchURL(stored, config_.githubWebURL);
  auto remote = originAt(repo->get(), url);
  if (!remote) return fail(remote.error());

  Transfer transfer = transferTo(url, config_, secrets());
  git_fetch_options options = GIT_FETCH_OPTIONS_INIT;
  options.callbacks = transfer.callbacks();
  if (int rc = git_remote_fetch(remote->get(), nullptr, &options, "pull"); rc != 0) {
    return fail(friendlyAuthError(transfer.failure(rc)));
  }
  auto theirs = advertised(remote->get(), ref);
  if (!theirs) return fail(theirs.error());
  if (auto moved = fastForward(repo->get(), ref, *theirs); !moved) return fail(moved.error());
  return GitStatus(path);
}

}  // namespace oak
