#pragma once
// Opening a book folder the writer chose, in the open dialog or on the
// command line: loaded, then remembered for later runs.
#include <string>

#include "core/records.h"
#include "core/result.h"
#include "store/folder_grants.h"

namespace oak {

Result<Project> openChosenFolder(GrantedFolders& grants, const std::string& folder);

// The folder named on the command line, opened the same way; when it cannot
// be, the message names it and says why.
Result<Project> openBookFromCommandLine(GrantedFolders& grants, const std::string& folder);

}  // namespace oak
