#pragma once
// Permission checks do not apply to root, and the tests may run as root.
// While an OrdinaryUser lives, a root process acts on files as the user
// "nobody"; any other process stays itself, where modes already bind it.
// So a test that takes rights away with chmod sees the refusal either way.
#include <filesystem>

namespace oak::test {

class OrdinaryUser {
 public:
  OrdinaryUser();
  ~OrdinaryUser();
  OrdinaryUser(const OrdinaryUser&) = delete;
  OrdinaryUser& operator=(const OrdinaryUser&) = delete;

  // False when root could not give up its rights (no CAP_SETUID): skip then.
  bool ready() const { return ready_; }

 private:
  bool dropped_ = false;
  bool ready_ = true;
};

// Lets an ordinary user reach everything below `folder` that its modes allow
// (a fresh temporary folder is private to its owner).
void openToOthers(const std::filesystem::path& folder);
// Also lets it read every file below `folder` and enter every folder (files
// are written private to their owner).
void openTreeToOthers(const std::filesystem::path& folder);

}  // namespace oak::test
