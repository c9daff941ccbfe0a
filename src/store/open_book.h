#pragma once
// Opening a book folder the writer chose, in the open dialog or on the
// command line: loaded, then remembered for later runs.
#include <optional>
#include <string>

#include "core/records.h"
#include "core/result.h"
#include "core/services.h"

namespace oak {

Result<Project> openChosenFolder(Services& services, const std::string& folder);
// The open dialog's operation: the chosen book, or nothing when the writer
// cancels.
Result<std::optional<Project>> openProject(Services& services);

// The folder named on the command line, opened the same way; when it cannot
// be, the message names it and says why.
Result<Project> openBookFromCommandLine(Services& services, const std::string& folder);

}  // namespace oak
