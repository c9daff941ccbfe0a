#include "store/project.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "core/json.h"
#include "core/text.h"
#include "store/book_files.h"
#include "store/book_lock.h"
#include "store/folder_grants.h"
#include "store/seeds.h"
#include "store/stale_temp_files.h"

namespace oak {

namespace {

constexpr const char* kMetaFile = "project.json";

std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir) {
    return "";
  }
  return found->pw_dir;
}

}  // namespace

ProjectMeta normalizeMeta(ProjectMeta meta) {
  if (!meta.focus) meta.focus = FocusSettings{};
  meta.manuscriptFormat = meta.manuscriptFormat == "txt" ? "txt" : "md";
  return meta;
}

ProjectMeta newProjectMeta(const std::string& name) {
  ProjectMeta meta;
  meta.name = name;
  meta.wordCountGoal = 80000;
  meta.dailyWordGoal = 500;
  meta.createdAt = nowStamp();
  meta.updatedAt = meta.createdAt;
  meta.focus = FocusSettings{};
  meta.manuscriptFormat = "md";
  return meta;
}

Result<ProjectMeta> readProjectMeta(const fs::path& folder) {
  auto text = readBookFile(bookRoot(folder) / kMetaFile);
  if (!text) {
    if (isNotFound(text.error())) {
      return fail(std::string("this folder is not an Oakscribe project (no ") + kMetaFile +
                  " found)");
    }
    return fail(text.error());
  }
  const std::string invalid = std::string(kMetaFile) + " is not valid JSON: ";
  auto json = parseJSON(*text);
  if (!json) return wrap(invalid, json.error());
  // A bare null holds no fields, like an empty object.
  auto meta = json->is_null() ? ProjectMeta{} : decodeProjectMeta(*json);
  if (!meta) return wrap(invalid, meta.error());
  return normalizeMeta(std::move(*meta));
}

Status scaffoldProject(const fs::path& folder, const ProjectMeta& meta) {
  for (const char* sub : {"manuscript", "characters", "worldbuilding", "worldbuilding/codex"}) {
    if (auto made = makeFolders(folder / sub); !made) return made;
  }
  if (auto written = writeJSON(folder / kMetaFile, Json(meta)); !written) return written;
  const std::pair<const char*, std::string> seeds[] = {
      {"outline.json", outlineSeed()},
      {"noteboard.json", noteBoardSeed()},
      {"worldbuilding/locations.json", locationsSeed()},
      {"worldbuilding/lore.json", loreSeed()},
      {"manuscript/chapter-01.md", firstChapterSeed()},
  };
  for (const auto& [name, text] : seeds) {
    if (auto written = writeFileAtomic(folder / name, text); !written) return written;
  }
  return {};
}

std::string booksFolder() {
  std::string home = homeFolder();
  return home.empty() ? "" : (fs::path(home) / "Documents").string();
}

Status checkNotInsideBook(const fs::path& folder) {
  for (fs::path at = cleanPath(folder);; at = at.parent_path()) {
    // A folder that may not be looked into holds no book we could open.
    if (existsAt(at / kMetaFile).value_or(false)) {
      std::string name = at.has_filename() ? at.filename().string() : at.string();
      return fail("that folder is inside your book “" + name +
                  "”. Choose a folder outside it — Documents works well");
    }
    if (at == at.parent_path()) return {};
  }
}

Result<std::string> chooseNewBookPlace(Shell& shell, std::string title) {
  auto chosen = shell.chooseFolder(
      {.title = std::move(title), .defaultDir = booksFolder(), .canCreateFolders = true});
  if (!chosen || chosen->empty()) return chosen;
  if (auto outside = checkNotInsideBook(*chosen); !outside) return fail(outside.error());
  return chosen;
}

Result<std::optional<Project>> createProject(Services& services, const std::string& name) {
  std::string trimmed(trimSpace(name));
  if (trimmed.empty()) return fail("project name cannot be empty");

  auto chosen = chooseNewBookPlace(services.shell(), "Choose where to create your project");
  if (!chosen) return fail(chosen.error());
  if (chosen->empty()) return std::nullopt;

  std::string slug = slugify(trimmed);
  fs::path folder = fs::path(*chosen) / slug;
  // When the place cannot be looked into, making the folder reports why.
  if (existsAt(folder).value_or(false))
    return fail("a folder named " + quote(slug) + " already exists there");

  ProjectMeta meta = newProjectMeta(trimmed);
  if (auto made = scaffoldProject(folder, meta); !made) {
    return wrap("could not create project: ", made.error());
  }
  services.grants.remember(folder.string());
  return Project{folder.string(), std::move(meta)};
}

Error loadFailure(const Error& cause) {
  if (!isPermissionDenied(cause)) return cause;
  return Error{
      "The system needs your permission to open this folder again. Use “Open Project” and choose "
      "it once more",
      cause.cause};
}

Error saveFailure(const Error& cause) { return wrap("could not save project: ", cause).error(); }

Result<Project> loadProject(Services& services, const std::string& path) {
  services.grants.unlock(path);
  auto meta = readProjectMeta(path);
  if (!meta) return fail(loadFailure(meta.error()));
  removeStaleTempFiles(path);
  return Project{path, std::move(*meta)};
}

Result<ProjectMeta> writeProjectMeta(const fs::path& folder, ProjectMeta meta) {
  meta.updatedAt = nowStamp();
  meta = normalizeMeta(std::move(meta));
  if (auto written = writeBookFile(bookRoot(folder) / kMetaFile, encodeJSON(Json(meta)));
      !written) {
    return fail(saveFailure(written.error()));
  }
  return meta;
}

Result<ProjectMeta> saveProjectMeta(const std::string& path, const ProjectMeta& meta) {
  std::lock_guard lock(bookLocks(path).meta);
  return writeProjectMeta(path, meta);
}

}  // namespace oak
