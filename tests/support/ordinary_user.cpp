/*
 * Gives up root's effective group and user for the life of an object, and widens file modes so
 * that the lesser user can still reach a test's folder. A process that is not root passes through
 * unchanged and counts as ready.
 */
#include "support/ordinary_user.h"

#include <unistd.h>

namespace oak::test {

namespace {
constexpr uid_t kNobody = 65534;
}

OrdinaryUser::OrdinaryUser() {
  if (::geteuid() != 0) return;
  // The group goes first: after seteuid the process would no longer have the right to change it.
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

void openTreeToOthers(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  openToOthers(folder);
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Setting permissions follows links and would change the target, which may lie outside the
    // tree.
    if (entry.is_symlink()) continue;
    fs::perms wanted = fs::perms::group_read | fs::perms::others_read;
    if (entry.is_directory()) wanted |= fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(entry.path(), wanted, fs::perm_options::add);
  }
}

}  // namespace oak::test
