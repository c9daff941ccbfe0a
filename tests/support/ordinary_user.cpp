#include "support/ordinary_user.h"

#include <unistd.h>

namespace oak::test {

namespace {
constexpr uid_t kNobody = 65534;
}

OrdinaryUser::OrdinaryUser() {
  if (::geteuid() != 0) return;
  if (::setegid(kNobody) != 0) {
    ready_ = false;
    return;
  }
  if (::seteuid(kNobody) != 0) {
    (void)::setegid(0);
    ready_ = false;
    return;
  }
  dropped_ = true;
}

OrdinaryUser::~OrdinaryUser() {
  if (!dropped_) return;
  // The saved set-user-ID is still root, so the rights come back.
  (void)::seteuid(0);
  (void)::setegid(0);
}

void openToOthers(const std::filesystem::path& folder) {
  using std::filesystem::perms;
  std::filesystem::permissions(folder, perms::owner_all | perms::group_read | perms::group_exec |
                                           perms::others_read | perms::others_exec);
}

}  // namespace oak::test
