#pragma once
// The window's menu bar: the application menu, "Edit" acting on the web
// view, and an empty "View".
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace oak::gtk {

// What the menu acts on. The window shows before its web view exists, so
// the edit items do nothing until `view` is set.
struct MenuTarget {
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
};

// `target` must outlive the menu bar.
GtkWidget* buildMenuBar(MenuTarget* target, const std::string& appName);

// Lets the page see each key first; the menu's shortcuts apply only to keys
// the page leaves alone, so an editor's own handling of Ctrl+Z etc. wins.
void routeKeysToPageFirst(GtkWindow* window);

}  // namespace oak::gtk
