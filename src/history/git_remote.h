#pragma once
// Backup to the remote "origin": credentials for GitHub's addresses, and the
// transfers behind push, pull and clone.
#include <optional>
#include <string>

#include "history/git_transfer.h"

namespace oak {

class SecretBackend;

// The stored GitHub login and token as basic-auth, for an address on
// GitHub's web host only (scheme, host and port as in `webURL`).
std::optional<BasicAuth> authFor(const std::string& address, const std::string& webURL,
                                 SecretBackend& secrets);

struct AppConfig;

// A transfer under the build's time limit, carrying the GitHub credential
// when `url` is on GitHub's web host.
Transfer transferTo(const std::string& url, const AppConfig& config, SecretBackend& secrets);

}  // namespace oak
