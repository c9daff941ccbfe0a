#include "app/app.h"

// Operations whose module is not built yet answer plainly instead of
// missing from the surface. Each module removes its lines as it lands.

namespace oak {

namespace {

std::unexpected<Error> notYet(const char* name) {
  return fail(std::string(name) + " is not available yet");
}

}  // namespace

Result<GitState> App::GitStatus(const std::string&) { return notYet("GitStatus"); }
Result<GitState> App::GitInit(const std::string&) { return notYet("GitInit"); }
Result<GitState> App::GitCommit(const std::string&, const std::string&) { return notYet("GitCommit"); }
Result<std::vector<GitCommitInfo>> App::GitLog(const std::string&, std::int64_t) { return notYet("GitLog"); }
Result<GitState> App::GitSetRemote(const std::string&, const std::string&) { return notYet("GitSetRemote"); }
Result<GitState> App::GitPush(const std::string&) { return notYet("GitPush"); }
Result<GitState> App::GitPull(const std::string&) { return notYet("GitPull"); }
Result<std::optional<Project>> App::GitClone(const std::string&) { return notYet("GitClone"); }

}  // namespace oak
