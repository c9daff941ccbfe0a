#pragma once
// The project folder: project.json, the layout a new project starts with,
// and the checks made when the writer picks where a project goes.
#include <optional>
#include <string>

#include "core/records.h"
#include "core/services.h"
#include "core/shell.h"
#include "store/files.h"

namespace oak {

// Missing focus switches take their defaults; the format is "txt" only when
// it is exactly "txt".
ProjectMeta normalizeMeta(ProjectMeta meta);

// The metadata of a project made now under the given (trimmed) name.
ProjectMeta newProjectMeta(const std::string& name);

// What LoadProject and SaveProjectMeta answer when the folder fails them,
// also when it is refused before they run.
Error loadFailure(const Error& cause);
Error saveFailure(const Error& cause);

Result<ProjectMeta> readProjectMeta(const fs::path& folder);
// Stamps updatedAt, normalises and writes; "could not save project: %w".
Result<ProjectMeta> writeProjectMeta(const fs::path& folder, ProjectMeta meta);
Status scaffoldProject(const fs::path& folder, const ProjectMeta& meta);

// $HOME/Documents; empty when the home folder is unknown.
std::string booksFolder();

// Fails when the folder or one above it holds a project.json.
Status checkNotInsideBook(const fs::path& folder);

// Asks where a new book goes (under the books folder, never inside a
// book): the chosen folder, or "" when the writer cancels.
Result<std::string> chooseNewBookPlace(Shell& shell, std::string title);

// The project operations; a folder chosen is granted for later runs (the
// open dialog's operation is in open_book.h).
Result<std::optional<Project>> createProject(Services& services, const std::string& name);
Result<Project> loadProject(Services& services, const std::string& path);
Result<ProjectMeta> saveProjectMeta(const std::string& path, const ProjectMeta& meta);

}  // namespace oak
