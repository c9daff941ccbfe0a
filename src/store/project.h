#pragma once
// The project folder: project.json, the layout a new project starts with,
// and the checks made when the writer picks where a project goes.
#include <string>

#include "core/records.h"
#include "store/files.h"

namespace oak {

// Missing focus switches take their defaults; the format is "txt" only when
// it is exactly "txt".
ProjectMeta normalizeMeta(ProjectMeta meta);

// The metadata of a project made now under the given (trimmed) name.
ProjectMeta newProjectMeta(const std::string& name);

Result<ProjectMeta> readProjectMeta(const fs::path& folder);
Status scaffoldProject(const fs::path& folder, const ProjectMeta& meta);

// $HOME/Documents; empty when the home folder is unknown.
std::string booksFolder();

// Fails when the folder or one above it holds a project.json.
Status checkNotInsideBook(const fs::path& folder);

}  // namespace oak
