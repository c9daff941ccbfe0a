#include "devserver/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <random>

namespace oak::devserver {

const char* const kUsage =
    "usage: oakscribe-devserver [--port N] [--token T] [--static DIR] [--scripted-dialogs]\n"
    "                           [--secret-store memory|system] [--github-web URL]\n"
    "                           [--github-api URL]\n";

namespace {

// The token travels in an address fragment and a header: keep it to
// characters that need no escaping in either.
bool isPlainToken(const std::string& token) {
  return !token.empty() && std::all_of(token.begin(), token.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~';
  });
}

Result<int> parsePort(const std::string& text) {
  int port = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (ec != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) {
    return fail("--port needs a number from 0 to 65535, not " + quote(text));
  }
  return port;
}

}  // namespace

Result<Options> parseOptions(const std::vector<std::string>& args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--scripted-dialogs") {
      options.scriptedDialogs = true;
      continue;
    }
    if (i + 1 >= args.size()) return fail("unknown option or missing value: " + quote(name));
    const std::string& value = args[++i];
    if (name == "--port") {
      auto port = parsePort(value);
      if (!port) return fail(port.error());
      options.port = *port;
    } else if (name == "--token") {
      if (!isPlainToken(value)) return fail("--token takes letters, digits and -_.~ only");
      options.token = value;
    } else if (name == "--static") {
      options.staticDir = value;
    } else if (name == "--secret-store") {
      if (value != "memory" && value != "system") {
        return fail("--secret-store is memory or system, not " + quote(value));
      }
      options.systemSecretStore = value == "system";
    } else if (name == "--github-web") {
      options.githubWebURL = value;
    } else if (name == "--github-api") {
      options.githubApiURL = value;
    } else {
      return fail("unknown option " + quote(name));
    }
  }
  if (options.token.empty()) options.token = randomToken();
  return options;
}

std::string randomToken() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device device;
  std::string token;
  for (int i = 0; i < 32; ++i) token += kHex[device() % 16];
  return token;
}

}  // namespace oak::devserver
