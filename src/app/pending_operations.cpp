#include "app/app.h"

// Operations whose module is not built yet answer plainly instead of
// missing from the surface. Each module removes its lines as it lands.

namespace oak {

namespace {

std::unexpected<Error> notYet(const char* name) {
  return fail(std::string(name) + " is not available yet");
}

}  // namespace

Result<std::optional<Project>> App::GitClone(const std::string&) { return notYet("GitClone"); }

}  // namespace oak
