#include "store/open_book.h"

#include <sys/stat.h>

#include <cerrno>

#include "store/book_files.h"
#include "store/folder_grants.h"
#include "store/project.h"

namespace oak {

namespace {

// Why the folder cannot hold a book, in a writer's words; nothing when it can.
std::optional<std::string> notAFolder(const std::string& folder) {
  struct stat info {};
  // The writer named it: a link to a folder is that folder.
  if (::stat(folder.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "there is no such folder";
    return systemError("stat", folder, errno).message;
  }
  if (!S_ISDIR(info.st_mode)) return "it is not a folder";
  return std::nullopt;
}

}  // namespace

Result<Project> openChosenFolder(Services& services, const std::string& folder) {
  auto project = loadProject(services, folder);
  if (project) services.grants.remember(folder);
  return project;
}

Result<std::optional<Project>> openProject(Services& services) {
  auto chosen = services.shell().chooseFolder(
      {.title = "Open a project folder", .defaultDir = "", .canCreateFolders = false});
  if (!chosen) return fail(chosen.error());
  if (chosen->empty()) return std::nullopt;
  auto project = openChosenFolder(services, *chosen);
  if (!project) return fail(project.error());
  return std::move(*project);
}

Result<Project> openBookFromCommandLine(Services& services, const std::string& folder) {
  const std::string cannot = "Oakscribe could not open “" + folder + "”: ";
  if (auto why = notAFolder(folder)) return fail(cannot + *why);
  if (auto checked = checkFolderPath(folder); !checked) return wrap(cannot, checked.error());
  auto project = openChosenFolder(services, folder);
  if (!project) return wrap(cannot, project.error());
  return project;
}

}  // namespace oak
