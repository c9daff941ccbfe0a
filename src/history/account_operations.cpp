#include "history/account_operations.h"

#include "history/github_account.h"

namespace oak {

Result<GitHubLogin> githubStartLogin(Services& services) {
  return githubStartLogin(services.config);
}

Result<GitHubAccount> githubFinishLogin(Services& services, const std::string& deviceCode,
                                        std::int64_t interval) {
  return githubFinishLogin(services.config, services.secrets, deviceCode, interval);
}

Result<GitHubAccount> githubStatus(Services& services) { return githubStatus(services.secrets); }

Result<std::vector<GitHubRepo>> githubListRepos(Services& services) {
  return githubListRepos(services.config, services.secrets);
}

Result<GitState> gitCreateRepo(Services& services, const std::string& path) {
  return gitCreateRepo(services.config, services.secrets, path);
}

}  // namespace oak
