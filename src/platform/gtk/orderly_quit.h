#pragma once
// Quitting, from the window's close button or from the menu, first has the
// page write every change it still holds and lets the calls in flight end,
// so a word typed just before is on disk when the program exits. A time
// limit keeps a hung call from making the window unclosable; a second
// request while waiting quits at once. The main loop runs throughout.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gtk/bridge.h"

namespace oak::gtk {

class OrderlyQuit {
 public:
  // Takes over the window's close requests; must outlive the main loop.
  OrderlyQuit(GtkWindow* window, guint limitSeconds);
  OrderlyQuit(const OrderlyQuit&) = delete;
  OrderlyQuit& operator=(const OrderlyQuit&) = delete;

  // Once the page is there; before that a request quits at once.
  void attach(WebKitWebView* view, Bridge* bridge);

 private:
  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self);
  static void onFlushed(GObject* view, GAsyncResult* result, gpointer self);
  static gboolean onTimeLimit(gpointer self);
  void request();
  void finish();

  GtkWindow* window_;
  guint limitSeconds_;
  WebKitWebView* view_ = nullptr;
  Bridge* bridge_ = nullptr;
  bool waiting_ = false;
  bool finished_ = false;
  guint timeLimit_ = 0;
};

}  // namespace oak::gtk
