/*
 * Creates a project's Git history, commits all its changes as versions, and reports its state and
 * recent commits through libgit2. gitInit and gitCommit both go through commitAll, which takes a
 * status list, stages each entry in the index and has commitIndex write the tree and commit; both
 * then return a fresh gitStatus. changeCount uses the same status list and temporary-file filter
 * as commitAll. Library objects are held in handles, so early returns release them.
 */
#include "history/git_history.h"

#include <ctime>
#include <filesystem>

#include "core/text.h"
#include "history/credential_store.h"
#include "store/book_files.h"

namespace oak {

namespace {

// The first pattern has no slash, so Git applies it in every folder, like the prefix test in
// isOurTempFile.
constexpr const char* kIgnoreFile = ".tmp-*\n.DS_Store\n";
constexpr const char* kNoReplyDomain = "users.noreply.github.com";
// Differences between the folder and the index, which still need staging. Conflicted paths are
// included so that they go through stageEntry too.
constexpr unsigned kWorkdirChanges =
    GIT_STATUS_WT_NEW | GIT_STATUS_WT_MODIFIED | GIT_STATUS_WT_DELETED | GIT_STATUS_WT_TYPECHANGE |
    GIT_STATUS_WT_RENAMED | GIT_STATUS_WT_UNREADABLE | GIT_STATUS_CONFLICTED;
// Differences between the last commit and the index, which are already staged.
constexpr unsigned kIndexChanges = GIT_STATUS_INDEX_NEW | GIT_STATUS_INDEX_MODIFIED |
                                   GIT_STATUS_INDEX_DELETED | GIT_STATUS_INDEX_RENAMED |
                                   GIT_STATUS_INDEX_TYPECHANGE;

// Changed and untracked paths, each untracked file listed on its own;
// ignored paths are left out.
Result<StatusListHandle> workingTreeStatus(git_repository* repo) {
  git_status_options options = GIT_STATUS_OPTIONS_INIT;
  options.show = GIT_STATUS_SHOW_INDEX_AND_WORKDIR;
  options.flags = GIT_STATUS_OPT_INCLUDE_UNTRACKED | GIT_STATUS_OPT_RECURSE_UNTRACKED_DIRS;
  git_status_list* list = nullptr;
  if (git_status_list_new(&list, repo, &options) != 0) return fail(gitError());
  return StatusListHandle(list);
}

const char* entryPath(const git_status_entry& entry) {
  // index_to_workdir is null when a path changed only in the index; head_to_index then describes
  // it.
  const git_diff_delta* delta =
      entry.index_to_workdir ? entry.index_to_workdir : entry.head_to_index;
  return delta->new_file.path ? delta->new_file.path : delta->old_file.path;
}

// An atomic write's temporary file (".tmp-…"), in any folder: repositories
// without our .gitignore (a clone, a writer's own) would otherwise take them.
bool isOurTempFile(const char* path) {
  std::string_view name = path;
  // In "notes/.tmp-3" the last slash is at 5, so six characters go and ".tmp-3" is tested. With no
  // slash the whole path is the name.
  if (auto slash = name.rfind('/'); slash != name.npos) name.remove_prefix(slash + 1);
  return name.starts_with(".tmp-");
}

// Stages one entry's working-tree change; false when it has none.
Result<bool> stageEntry(git_repository* repo, git_index* index, const git_status_entry& entry) {
  // A change that is already in the index needs no work here but still counts, so commitAll makes
  // a commit for it.
  if (!(entry.status & kWorkdirChanges)) return (entry.status & kIndexChanges) != 0;
  const char* path = entryPath(entry);
  if (isOurTempFile(path)) return false;
  // A deleted file cannot be added from disk, so its index entry is removed instead.
  if (entry.status & GIT_STATUS_WT_DELETED) {
    if (git_index_remove_bypath(index, path) != 0) return fail(gitError());
    return true;
  }
  if (git_index_add_bypath(index, path) == 0) return true;
  // A save may rename a file away between the status and its staging: the
  // change is then whatever the folder holds now.
  std::error_code ec;
  // symlink_status looks at the link itself, so a link with a missing target still counts as
  // present.
  if (std::filesystem::symlink_status(std::filesystem::path(git_repository_workdir(repo)) / path,
                                      ec)
          .type() == std::filesystem::file_type::not_found) {
    if (git_index_remove_bypath(index, path) != 0) return fail(gitError());
    // A new file that vanished leaves nothing to commit, while a tracked one that vanished is a
    // deletion and counts as a change.
    return (entry.status & GIT_STATUS_WT_NEW) == 0;
  }
  return fail(gitError());
}

Status commitIndex(git_repository* repo, git_index* index, const std::string& message,
                   const AuthorFallback& fallback) {
  git_oid treeId;
  git_tree* tree = nullptr;
  // The index is saved to disk as well as turned into a tree; otherwise the stored index would lag
  // behind the new commit and show false changes. If a later step fails, the saved entries remain
  // staged and the next commitAll picks them up.
  if (git_index_write(index) != 0 || git_index_write_tree(&treeId, index) != 0 ||
      git_tree_lookup(&tree, repo, &treeId) != 0) {
    return fail(gitError());
  }
  TreeHandle treeHandle(tree);
  auto author = commitAuthor(repo, fallback);
  if (!author) return fail(author.error());

  git_oid parentId;
  git_commit* parent = nullptr;
  // In a new repository HEAD names a branch without commits, so the look-up fails, parent stays
  // null and the commit is created with zero parents.
  if (git_reference_name_to_id(&parentId, repo, "HEAD") == 0 &&
      git_commit_lookup(&parent, repo, &parentId) != 0) {
    return fail(gitError());
  }
  CommitHandle parentHandle(parent);
  const git_commit* parents[] = {parent};
  git_oid commitId;
  // Passing "HEAD" makes the library move the current branch to the new commit, and it refuses if
  // the parent is no longer the branch tip. The same signature serves as author and committer.
  if (git_commit_create(&commitId, repo, "HEAD", author->get(), author->get(), nullptr,
                        message.c_str(), tree, parent ? 1 : 0, parents) != 0) {
    return fail(gitError());
  }
  return {};
}

// "YYYY-MM-DD" of the author time in the commit's own time zone.
std::string commitDate(const git_time& when) {
  // The offset is in minutes. A commit at 23:30 UTC with offset 120 gains 7200 seconds and becomes
  // 01:30, so it gets the next day's date; gmtime_r then adds no zone of its own.
  std::time_t local = static_cast<std::time_t>(when.time + std::int64_t{when.offset} * 60);
  std::tm parts{};
  gmtime_r(&local, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
  return text;
}

GitCommitInfo commitInfo(const git_commit* commit) {
  char hash[GIT_OID_HEXSZ + 1];
  git_oid_tostr(hash, sizeof hash, git_commit_id(commit));
  const char* raw = git_commit_message(commit);
  std::string message(trimSpace(raw ? raw : ""));
  // Only the first line is kept. Without a newline, find gives npos and substr returns the whole
  // message.
  message = message.substr(0, message.find('\n'));
  return {std::string(hash, 7), commitDate(git_commit_author(commit)->when), message};
}

AuthorFallback authorFallback(Services& services) {
  return {services.secrets, services.config.fallbackEmail};
}

}  // namespace

Result<GitState> gitStatus(const std::string& folder, SecretBackend& secrets) {
  GitState state;
  // The sign-in is filled in before the repository is opened, so a folder without a history still
  // reports it.
  CurrentAccount account = currentAccount(secrets);
  state.signedIn = account.signedIn;
  state.githubUser = account.login;
  auto repo = openRepository(folder);
  if (!repo && isOwnedByOtherUser(repo.error())) return fail(repo.error());
  if (!repo) return state;
  state.isRepo = true;
  state.branch = currentBranch(repo->get());
  state.remoteUrl = originURL(repo->get());
  state.hasRemote = !state.remoteUrl.empty();
  // A failed count is not an error for the caller: dirty and changeCount just keep their defaults.
  if (auto count = changeCount(repo->get()); count && *count > 0) {
    state.dirty = true;
    state.changeCount = *count;
  }
  std::tie(state.ahead, state.behind) = aheadBehind(repo->get(), state.branch);
  return state;
}

Result<bool> commitAll(git_repository* repo, const std::string& message,
                       const AuthorFallback& fallback) {
  git_index* index = nullptr;
  if (git_repository_index(&index, repo) != 0) return fail(gitError());
  IndexHandle indexHandle(index);
  auto status = workingTreeStatus(repo);
  if (!status) return fail(status.error());

  bool changed = false;
  std::size_t count = git_status_list_entrycount(status->get());
  for (std::size_t i = 0; i < count; ++i) {
    auto staged = stageEntry(repo, index, *git_status_byindex(status->get(), i));
    // Staging so far has changed only the index in memory, because commitIndex does the writing.
    // Returning here leaves the index on disk as it was.
    if (!staged) return fail(staged.error());
    changed = changed || *staged;
  }
  if (!changed) return false;
  if (auto committed = commitIndex(repo, index, message, fallback); !committed) {
    return fail(committed.error());
  }
  return true;
}

Result<SignatureHandle> commitAuthor(git_repository* repo, const AuthorFallback& fallback) {
  std::string name, email;
  git_config* config = nullptr;
  if (git_repository_config_snapshot(&config, repo) == 0) {
    ConfigHandle configHandle(config);
    name = configString(config, "user.name");
    email = configString(config, "user.email");
  }
  // Name and email are replaced as a pair, so a configured name without an email is not combined
  // with another identity. A sign-in with an unknown login has an empty login here and takes the
  // built-in name and fallback address.
  if (name.empty() || email.empty()) {
    CurrentAccount account = currentAccount(fallback.secrets);
    if (!account.login.empty()) {
      name = account.login;
      email = account.login + "@" + kNoReplyDomain;
    } else {
      name = "Oakscribe";
      email = fallback.email;
    }
  }
  git_signature* signature = nullptr;
  if (git_signature_now(&signature, name.c_str(), email.c_str()) != 0) return fail(gitError());
  return SignatureHandle(signature);
}

std::string currentBranch(git_repository* repo) {
  git_reference* head = nullptr;
  // HEAD is read without resolving it, so a branch that has no commits yet still gives its name.
  if (git_reference_lookup(&head, repo, "HEAD") != 0) return "";
  ReferenceHandle headHandle(head);
  if (git_reference_type(head) != GIT_REFERENCE_SYMBOLIC) return "HEAD";
  return shortBranch(git_reference_symbolic_target(head));
}

std::string originURL(git_repository* repo) {
  git_config* config = nullptr;
  // The address is read from the configuration because a remote object would give it after any
  // "insteadOf" rewriting. The iterator form yields the first value when several are set.
  if (git_repository_config_snapshot(&config, repo) != 0) return "";
  ConfigHandle configHandle(config);
  git_config_iterator* urls = nullptr;
  if (git_config_multivar_iterator_new(&urls, config, "remote.origin.url", nullptr) != 0) return "";
  git_config_entry* entry = nullptr;
  // The value is copied into the string before the iterator that owns the entry is freed.
  std::string url = git_config_next(&entry, urls) == 0 && entry->value ? entry->value : "";
  git_config_iterator_free(urls);
  return url;
}

Result<std::int64_t> changeCount(git_repository* repo) {
  auto status = workingTreeStatus(repo);
  if (!status) return fail(status.error());
  std::int64_t changes = 0;
  std::size_t count = git_status_list_entrycount(status->get());
  for (std::size_t i = 0; i < count; ++i) {
    const git_status_entry* entry = git_status_byindex(status->get(), i);
    // Temporary files are left out here as in stageEntry, so they alone do not make a project look
    // changed.
    if (entry->status != GIT_STATUS_CURRENT && !isOurTempFile(entryPath(*entry))) ++changes;
  }
  return changes;
}

std::pair<std::int64_t, std::int64_t> aheadBehind(git_repository* repo, const std::string& branch) {
  auto config = ownConfig(repo);
  if (!config) return {0, 0};
  // For "main" this reads branch.main.remote and branch.main.merge. With "origin" and
  // "refs/heads/main" the comparison is between refs/heads/main and refs/remotes/origin/main. The
  // latter is the local record of the remote, so the counts are only as recent as the last
  // transfer.
  std::string section = "branch." + branch + ".";
  std::string remote = configString(config->get(), (section + "remote").c_str());
  std::string merge = configString(config->get(), (section + "merge").c_str());
  if (remote.empty() || merge.empty()) return {0, 0};
  git_oid local, upstream;
  if (!resolveCommit(repo, "refs/heads/" + branch, local) ||
      !resolveCommit(repo, "refs/remotes/" + remote + "/" + shortBranch(merge), upstream)) {
    return {0, 0};
  }
  // The counts of two full walks, but the walk stops where the histories meet.
  std::size_t ahead = 0, behind = 0;
  if (git_graph_ahead_behind(&ahead, &behind, repo, &local, &upstream) != 0) return {0, 0};
  return {static_cast<std::int64_t>(ahead), static_cast<std::int64_t>(behind)};
}

Result<GitState> gitStatus(Services& services, const std::string& path) {
  return gitStatus(path, services.secrets);
}

Result<GitState> gitInit(Services& services, const std::string& path) {
  auto existing = openRepository(path);
  // This failure must stop here, since the next branch takes other failures to open as a missing
  // history and creates one.
  if (!existing && isOwnedByOtherUser(existing.error())) return fail(existing.error());
  if (!existing) {
    git_repository_init_options options = GIT_REPOSITORY_INIT_OPTIONS_INIT;
    // With this flag the library reports an error instead of initialising an existing repository
    // again.
    options.flags = GIT_REPOSITORY_INIT_NO_REINIT;
    options.initial_head = "main";
    git_repository* created = nullptr;
    if (git_repository_init_ext(&created, path.c_str(), &options) != 0) return fail(gitError());
    RepoHandle repo(created);
    BookPath ignore = bookRoot(path) / ".gitignore";
    // If the check itself fails, value_or(true) treats the file as present, so a writer's own
    // .gitignore is not overwritten. The file is written before commitAll so that the first
    // version contains it. A failed write is tolerated because stageEntry skips temporary files
    // anyway.
    if (!existsInBook(ignore).value_or(true)) (void)writeBookFile(ignore, kIgnoreFile);
    auto committed = commitAll(repo.get(), "Initial version", authorFallback(services));
    if (!committed) return fail(committed.error());
  }
  return gitStatus(services, path);
}

Result<GitState> gitCommit(Services& services, const std::string& path,
                           const std::string& message) {
  auto repo = openRepository(path);
  if (!repo) return fail(repo.error());
  // The check comes before commitAll so that a refusal leaves the index untouched.
  if (auto atRest = checkOnBranchAtRest(repo->get()); !atRest) return fail(atRest.error());
  std::string text(trimSpace(message));
  if (text.empty()) text = "Snapshot " + nowStamp();
  // A false result means nothing had changed; it is not a failure, and the current state is
  // returned as usual.
  auto committed = commitAll(repo->get(), text, authorFallback(services));
  if (!committed) return fail(committed.error());
  return gitStatus(services, path);
}

Result<std::vector<GitCommitInfo>> gitLog(const std::string& path, std::int64_t count) {
  std::vector<GitCommitInfo> entries;
  auto repo = openRepository(path);
  if (!repo) return entries;
  git_revwalk* walk = nullptr;
  if (git_revwalk_new(&walk, repo->get()) != 0) return entries;
  RevwalkHandle walkHandle(walk);
  git_revwalk_sorting(walk, GIT_SORT_TIME);
  // This fails when HEAD has no commit yet, which gives an empty list.
  if (git_revwalk_push_head(walk) != 0) return entries;
  std::int64_t limit = count > 0 ? count : 20;
  git_oid id;
  while (static_cast<std::int64_t>(entries.size()) < limit && git_revwalk_next(&id, walk) == 0) {
    git_commit* commit = nullptr;
    // An unreadable commit ends the walk, and the versions gathered before it are still returned.
    if (git_commit_lookup(&commit, repo->get(), &id) != 0) break;
    CommitHandle commitHandle(commit);
    entries.push_back(commitInfo(commit));
  }
  return entries;
}

}  // namespace oak
