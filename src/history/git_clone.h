#pragma once
// Downloading a book: asks where it goes and clones it into a new folder
// there. A folder of that name that already holds a project is opened
// instead; nothing when the writer cancels.
#include <optional>
#include <string>

#include "core/records.h"
#include "core/services.h"

namespace oak {

Result<std::optional<Project>> gitClone(Services& services, const std::string& address);

}  // namespace oak
