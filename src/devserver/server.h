#pragma once
// The dev server's routes: the interface files, the operation table under
// /api/call/<Operation>, the progress and cancelling of watched calls, the
// books' map images under /api/map-image, and with scripted dialogs the test
// endpoints.
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/operation_table.h"
#include "core/progress.h"
#include "platform/scripted_shell.h"

namespace oak::devserver {

struct Site {
  const OperationTable* operations = nullptr;
  ScriptedShell* scriptedDialogs = nullptr;  // null: the test endpoints answer 404
  std::filesystem::path staticRoot;          // canonical; empty when it does not exist
  std::string token;
  int port = 0;  // set once bound, before the first request
  // Calls sent with an X-Oakscribe-Operation id, while they run.
  std::shared_ptr<WatchedOperations> watched = std::make_shared<WatchedOperations>();
};

// The routes read site for every request; it must outlive the server.
void installRoutes(httplib::Server& server, const Site& site);

}  // namespace oak::devserver
