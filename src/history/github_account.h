#pragma once
// The GitHub account operations: device sign-in, the account's state, its
// repository list, and a new private repository for a book.
#include <cstdint>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/records.h"
#include "history/credential_store.h"

namespace oak {

Result<GitHubLogin> githubStartLogin(const AppConfig& config);
// Waits for the writer to confirm on GitHub, then keeps the credential.
Result<GitHubAccount> githubFinishLogin(const AppConfig& config, SecretBackend& secrets,
                                        const std::string& deviceCode, std::int64_t interval);
Result<GitHubAccount> githubStatus(SecretBackend& secrets);
Result<std::vector<GitHubRepo>> githubListRepos(const AppConfig& config, SecretBackend& secrets);
// Creates the repository, connects the book to it and backs it up.
Result<GitState> gitCreateRepo(const AppConfig& config, SecretBackend& secrets,
                               const std::string& path);

}  // namespace oak
