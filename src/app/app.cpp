#include "app/app.h"

#include <algorithm>
#include <cctype>

#include "platform/secret_service.h"
#include "store/folder_grants.h"

namespace oak {

namespace {

// Used before the shell has started: every dialog fails plainly.
class NoShell final : public Shell {
 public:
  Result<std::string> chooseFolder(const FolderDialog&) override { return unavailable(); }
  Result<std::string> chooseOpenFile(const OpenDialog&) override { return unavailable(); }
  Result<std::string> chooseSaveFile(const SaveDialog&) override { return unavailable(); }
  void openInBrowser(const std::string&) override {}

 private:
  static Result<std::string> unavailable() { return fail("the desktop shell is not running"); }
};

bool isWebAddress(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos) return false;
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return (scheme == "http" || scheme == "https") && url.compare(colon, 3, "://") == 0;
}

}  // namespace

App::App(AppConfig config)
    : config_(std::move(config)),
      secrets_(config_.secretStore ? config_.secretStore : makeSystemSecretBackend()),
      bookmarks_(config_.bookmarks ? config_.bookmarks : makeSystemBookmarks()) {}

void App::startup(Shell* shell) { ctx_.store(shell); }

Shell& App::shell() {
  static NoShell none;
  Shell* s = ctx_.load();
  return s ? *s : none;
}

// Only web addresses leave the program; anything else (file:, custom
// schemes) is dropped rather than handed to the desktop.
Status App::OpenURL(const std::string& url) {
  if (isWebAddress(url)) shell().openInBrowser(url);
  return {};
}

Result<std::string> App::SupportURL() { return config_.supportURL; }

Result<std::vector<TipProduct>> App::TipProducts() { return std::vector<TipProduct>{}; }

Result<bool> App::Tip(const std::string&) {
  return fail("tips are only available in the App Store version");
}

}  // namespace oak
