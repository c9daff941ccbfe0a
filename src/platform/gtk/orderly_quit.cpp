#include "platform/gtk/orderly_quit.h"

#include <cstdio>

namespace oak::gtk {

namespace {

// The body of an async function: resolves once the page's writes are done.
// A page without the hook (still loading, or another page) has none to do.
constexpr const char* kFlushPending = R"(
const hooks = window.__oakscribe;
if (hooks && typeof hooks.flushPending === "function") await hooks.flushPending();
return true;
)";

}  // namespace

OrderlyQuit::OrderlyQuit(GtkWindow* window, guint limitSeconds)
    : window_(window), limitSeconds_(limitSeconds) {
  g_signal_connect(window, "delete-event", G_CALLBACK(onDelete), this);
}

void OrderlyQuit::attach(WebKitWebView* view, Bridge* bridge) {
  view_ = view;
  bridge_ = bridge;
}

gboolean OrderlyQuit::onDelete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<OrderlyQuit*>(self)->request();
  return TRUE;
}

void OrderlyQuit::request() {
  if (waiting_ || !view_ || !bridge_) {
    finish();
    return;
  }
  waiting_ = true;
  timeLimit_ = g_timeout_add_seconds(limitSeconds_, onTimeLimit, this);
  webkit_web_view_call_async_javascript_function(view_, kFlushPending, -1, nullptr, nullptr,
                                                 nullptr, nullptr, onFlushed, this);
}

void OrderlyQuit::onFlushed(GObject* view, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value) g_object_unref(value);
  if (error) {
    std::fprintf(stderr, "quit: the page could not write its pending changes: %s\n",
                 error->message);
    g_error_free(error);
  }
  auto* quit = static_cast<OrderlyQuit*>(self);
  if (quit->finished_) return;
  quit->bridge_->whenIdle([quit] { quit->finish(); });
}

gboolean OrderlyQuit::onTimeLimit(gpointer self) {
  auto* quit = static_cast<OrderlyQuit*>(self);
  quit->timeLimit_ = 0;
  std::fprintf(stderr, "quit: pending writes did not end within %u s\n", quit->limitSeconds_);
  quit->finish();
  return G_SOURCE_REMOVE;
}

void OrderlyQuit::finish() {
  if (finished_) return;
  finished_ = true;
  if (timeLimit_) g_source_remove(timeLimit_);
  timeLimit_ = 0;
  gtk_widget_destroy(GTK_WIDGET(window_));
}

}  // namespace oak::gtk
