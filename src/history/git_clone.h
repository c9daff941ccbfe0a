#pragma once
// Downloading a book: asks where it goes and clones it into a new folder
// there. A folder of that name that already holds a project is opened
// instead; nothing when the writer cancels.
#include <optional>
#include <string>

#include "core/config.h"
#include "core/records.h"
#include "core/shell.h"
#include "history/credential_store.h"
#include "store/folder_grants.h"

namespace oak {

Result<std::optional<Project>> gitClone(Shell& shell, GrantedFolders& grants,
                                        const AppConfig& config, SecretBackend& secrets,
                                        const std::string& address);

}  // namespace oak
