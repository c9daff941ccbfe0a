#pragma once
// The GitHub account operations as the operation table calls them: each
// takes from Services the settings and the store that github_account.h
// asks for.
#include <cstdint>
#include <string>
#include <vector>

#include "core/records.h"
#include "core/services.h"

namespace oak {

Result<GitHubLogin> githubStartLogin(Services& services);
Result<GitHubAccount> githubFinishLogin(Services& services, const std::string& deviceCode,
                                        std::int64_t interval);
Result<GitHubAccount> githubStatus(Services& services);
Result<std::vector<GitHubRepo>> githubListRepos(Services& services);
Result<GitState> gitCreateRepo(Services& services, const std::string& path);

}  // namespace oak
