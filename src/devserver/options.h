#pragma once
// The dev server's command line.
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace oak::devserver {

struct Options {
  int port = 0;  // 0: any free port
  std::string token;
  std::string staticDir;  // empty: the interface files of this source tree
  bool scriptedDialogs = false;
  bool systemSecretStore = false;
  std::optional<std::string> githubWebURL;
  std::optional<std::string> githubApiURL;
};

extern const char* const kUsage;

Result<Options> parseOptions(const std::vector<std::string>& args);

// A fresh random token for the address fragment and the call header.
std::string randomToken();

}  // namespace oak::devserver
