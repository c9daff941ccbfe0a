#include "core/services.h"

namespace oak {

namespace {

class NoShell final : public Shell {
 public:
  Result<std::string> chooseFolder(const FolderDialog&) override { return unavailable(); }
  Result<std::string> chooseOpenFile(const OpenDialog&) override { return unavailable(); }
  Result<std::string> chooseSaveFile(const SaveDialog&) override { return unavailable(); }
  void openInBrowser(const std::string&) override {}

 private:
  static Result<std::string> unavailable() { return fail("the desktop shell is not running"); }
};

}  // namespace

Shell& Services::shell() const {
  static NoShell none;
  Shell* started = shell_.load();
  return started ? *started : none;
}

}  // namespace oak
