#pragma once
// The window's menu bar: the application menu, "Edit" acting on the web
// view, and an empty "View".
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace oak::gtk {

GtkWidget* buildMenuBar(GtkWindow* window, WebKitWebView* view, const std::string& appName);

// Lets the page see each key first; the menu's shortcuts apply only to keys
// the page leaves alone, so an editor's own handling of Ctrl+Z etc. wins.
void routeKeysToPageFirst(GtkWindow* window);

}  // namespace oak::gtk
