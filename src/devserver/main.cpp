// oakscribe-devserver: the interface and the operation table over loopback
// HTTP, for development and the browser tests. Not part of the product.
#include <httplib.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/operation_table.h"
#include "devserver/options.h"
#include "devserver/server.h"
#include "devserver/thread_per_connection.h"
#include "history/credential_store.h"
#include "history/git_repo.h"
#include "platform/bookmarks.h"
#include "platform/scripted_shell.h"
#include "platform/secret_service.h"
#include "search/text_match.h"

namespace {

oak::AppConfig configFor(const oak::devserver::Options& options) {
  oak::AppConfig config;
  if (options.githubWebURL) config.githubWebURL = *options.githubWebURL;
  if (options.githubApiURL) config.githubApiURL = *options.githubApiURL;
  return config;
}

// The credential stays in memory unless the system's store is asked for.
oak::Facilities facilitiesFor(const oak::devserver::Options& options) {
  return {
      options.systemSecretStore ? oak::makeSystemSecretBackend() : oak::makeMemorySecretBackend(),
      oak::makeSystemBookmarks()};
}

std::filesystem::path staticRoot(const oak::devserver::Options& options) {
  std::filesystem::path folder =
      options.staticDir.empty() ? OAKSCRIBE_FRONTEND_DIST : options.staticDir;
  std::error_code ec;
  std::filesystem::path root = std::filesystem::canonical(folder, ec);
  if (ec || !std::filesystem::is_directory(root)) {
    std::cerr << "oakscribe-devserver: no interface files in " << folder
              << "; the page will say so\n";
    return {};
  }
  return root;
}

}  // namespace

int main(int argc, char** argv) {
  oak::ensureGitLibrary();
  oak::ensureUnicodeLibrary();
  auto options = oak::devserver::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) {
    std::cerr << "oakscribe-devserver: " << options.error().message << "\n"
              << oak::devserver::kUsage;
    return 2;
  }

  oak::App app(facilitiesFor(*options), configFor(*options));
  // Without scripted answers every dialog is cancelled: there is no window.
  oak::ScriptedShell shell;
  app.services().startShell(&shell);
  oak::OperationTable operations(app.services());

  oak::devserver::Site site;
  site.operations = &operations;
  site.scriptedDialogs = options->scriptedDialogs ? &shell : nullptr;
  site.staticRoot = staticRoot(*options);
  site.token = options->token;

  httplib::Server server;
  server.new_task_queue = [] { return new oak::devserver::ThreadPerConnection; };
  oak::devserver::installRoutes(server, site);

  const char* host = "127.0.0.1";
  int port = options->port;
  if (port == 0) {
    port = server.bind_to_any_port(host);
  } else if (!server.bind_to_port(host, port)) {
    port = -1;
  }
  if (port <= 0) {
    std::cerr << "oakscribe-devserver: cannot listen on " << host << ":" << options->port << "\n";
    return 1;
  }
  site.port = port;
  std::cout << "listening http://" << host << ":" << port << "/#token=" << site.token << std::endl;
  return server.listen_after_bind() ? 0 : 1;
}
