#pragma once
// Backup to the remote "origin": credentials for GitHub's addresses, and the
// transfers behind push, pull and clone.
#include <optional>
#include <string>

#include "core/config.h"
#include "core/records.h"
#include "core/services.h"
#include "history/git_transfer.h"

namespace oak {

class SecretBackend;

// The stored GitHub login and token as basic-auth, for an address on
// GitHub's web host only (scheme, host and port as in `webURL`).
std::optional<BasicAuth> authFor(const std::string& address, const std::string& webURL,
                                 SecretBackend& secrets);

// A transfer under the build's time limit, carrying the GitHub credential
// when `url` is on GitHub's web host.
Transfer transferTo(const std::string& url, const AppConfig& config, SecretBackend& secrets);

// The backup operations: connecting the book to an address (empty: none),
// sending its versions there, and getting the latest without merging.
Result<GitState> gitSetRemote(Services& services, const std::string& path, const std::string& url);
Result<GitState> gitPush(Services& services, const std::string& path);
Result<GitState> gitPull(Services& services, const std::string& path);
// The same two for a new GitHub repository, which has only the settings
// and the store.
Result<GitState> gitSetRemote(SecretBackend& secrets, const std::string& path,
                              const std::string& url);
Result<GitState> gitPush(const AppConfig& config, SecretBackend& secrets, const std::string& path);

}  // namespace oak
