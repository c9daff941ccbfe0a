// Downloading a project: a clone into a new folder next to the writer's
// other books, removed again when it fails or holds no project.
#include "history/git_clone.h"

#include <git2.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/text.h"
#include "history/git_address.h"
#include "history/git_errors.h"
#include "history/git_remote.h"
#include "history/git_repo.h"
#include "store/folder_grants.h"
#include "store/project.h"

namespace oak {

namespace {

std::string folderExists(const std::string& name) {
  return "a folder named " + quote(name) + " already exists there";
}

// "origin" without the library's address rewriting (see replaceOrigin in
// git_remote.cpp), with the standard fetch mapping.
int createOrigin(git_remote** out, git_repository* repo, const char* name, const char* url, void*) {
  git_remote_create_options options = GIT_REMOTE_CREATE_OPTIONS_INIT;
  options.repository = repo;
  options.name = name;
  options.flags = GIT_REMOTE_CREATE_SKIP_INSTEADOF;
  return git_remote_create_with_opts(out, url, &options);
}

// A downloaded book is someone else's: a link in it is checked out as a
// plain file holding the link's text, never as a link out of the folder.
int createWithoutLinks(git_repository** out, const char* path, int bare, void*) {
  if (int rc = git_repository_init(out, path, static_cast<unsigned>(bare)); rc != 0) return rc;
  git_config* config = nullptr;
  int rc = git_repository_config(&config, *out);
  if (rc == 0) {
    rc = git_config_set_bool(config, "core.symlinks", 0);
    git_config_free(config);
  }
  if (rc != 0) {
    git_repository_free(*out);
    *out = nullptr;
  }
  return rc;
}

// Every branch and the whole history; the remote's default branch checked
// out and tracking its namesake on "origin".
Status cloneInto(const fs::path& folder, const std::string& url, Transfer& transfer) {
  ensureGitLibrary();
  git_clone_options options = GIT_CLONE_OPTIONS_INIT;
  options.fetch_opts.callbacks = transfer.callbacks();
  options.remote_cb = createOrigin;
  options.repository_cb = createWithoutLinks;
  options.local = GIT_CLONE_NO_LOCAL;
  git_repository* cloned = nullptr;
  if (int rc = git_clone(&cloned, url.c_str(), folder.c_str(), &options); rc != 0) {
    return fail(transfer.failure(rc));
  }
  RepoHandle repo(cloned);
  if (git_repository_head_unborn(cloned) == 1) {
    return fail(gitFault(GitFault::emptyRemote, "the remote repository is empty"));
  }
  return {};
}

void removeFolder(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace

Result<std::optional<Project>> gitClone(Services& services, const std::string& address) {
  const AppConfig& config = services.config;
  std::string typed(trimSpace(address));
  if (typed.empty()) return fail("enter a repository URL");
  auto chosen = chooseNewBookPlace(services.shell(), "Choose where to clone the project");
  if (!chosen) return fail(chosen.error());
  if (chosen->empty()) return std::nullopt;

  std::string name = repoFolderName(typed);
  fs::path folder = fs::path(*chosen) / name;
  auto exists = existsAt(folder);
  if (!exists) return fail(exists.error());
  if (*exists) {
    auto meta = readProjectMeta(folder);
    if (!meta) return fail(folderExists(name));
    services.grants.remember(folder.string());
    return Project{folder.string(), std::move(*meta)};
  }
  // Made here and only here, so that cleaning up after a failure can never
  // take a folder that was there before.
  if (::mkdir(folder.c_str(), 0755) != 0) {
    if (errno == EEXIST) return fail(folderExists(name));
    return fail(systemError("mkdir", folder.string(), errno));
  }

  std::string url = fetchURL(typed, config.githubWebURL);
  Transfer transfer = transferTo(url, config, services.secrets);
  if (auto cloned = cloneInto(folder, url, transfer); !cloned) {
    removeFolder(folder);
    return fail(friendlyCloneError(typed, cloned.error(), config.githubWebURL));
  }
  auto meta = readProjectMeta(folder);
  if (!meta) {
    removeFolder(folder);
    return wrap("that repository isn’t an Oakscribe project, so the downloaded copy was removed: ",
                meta.error());
  }
  services.grants.remember(folder.string());
  return Project{folder.string(), std::move(*meta)};
}

}  // namespace oak
