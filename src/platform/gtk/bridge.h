#pragma once
// Carries the page's calls to the operation table and the outcomes back.
// Every call runs on a thread of its own, so a call that waits for minutes
// (a GitHub sign-in, a push) never holds up another.
#include <webkit2/webkit2.h>

#include <memory>

#include "app/operation_table.h"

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

 private:
  static void onMessage(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer self);
  void receive(const std::string& text);

  WebKitWebView* view_;
  std::shared_ptr<const OperationTable> operations_;
  gulong handler_ = 0;
};

}  // namespace oak::gtk
