#pragma once
// Carries the page's calls to the operation table and the outcomes back.
// Every call runs on a thread of its own, so a call that waits for minutes
// (a GitHub sign-in, a push) never holds up another.
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/operation_table.h"
#include "core/progress.h"

namespace oak::gtk {

class Bridge {
 public:
  // `operations` outlives every call thread through shared ownership; the
  // bridge keeps the view alive until it is destroyed itself.
  Bridge(WebKitWebView* view, std::shared_ptr<const OperationTable> operations);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  static constexpr const char* kHandlerName = "oakscribe";

  // Runs `done` on the main loop once every call received so far, and any
  // received meanwhile, has ended; at once when none is running.
  void whenIdle(std::function<void()> done);

  // The page's first "shell.launchProject" call answers with `open`'s outcome
  // (on a thread of its own, like an operation); every other one with null.
  void offerLaunchProject(std::function<CallOutcome()> open);

  // Calls received and not yet settled; touched on the main loop only.
  struct CallCount {
    int running = 0;
    std::vector<std::function<void()>> idleWaiters;
    void ended();
  };

 private:
  static void onMessage(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer self);
  void receive(const std::string& text);
  void runOnThread(const Json& id, std::function<CallOutcome()> work);
  // A call the page watches: its progress is pushed, and "shell.cancel" stops it.
  void runWatched(const Json& id, std::string op, Json args);

  WebKitWebView* view_;
  std::shared_ptr<const OperationTable> operations_;
  gulong handler_ = 0;
  std::shared_ptr<CallCount> calls_ = std::make_shared<CallCount>();
  std::function<CallOutcome()> launchProject_;
  std::shared_ptr<WatchedOperations> watched_ = std::make_shared<WatchedOperations>();
};

}  // namespace oak::gtk
