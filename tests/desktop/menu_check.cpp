// Prints the desktop's menu bar as built for the window: one line per menu
// and item, indented by depth, with each item's shortcut after a tab and
// "-" for a separator. tests/desktop/smoke.sh compares it with what the
// window must offer.
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "platform/gtk/menus.h"

namespace {

// The shortcut as GTK names it ("<Control>q"), or "" when the item has none.
std::string shortcutOf(GtkWidget* item) {
  std::string text;
  GList* closures = gtk_widget_list_accel_closures(item);
  for (GList* at = closures; at && text.empty(); at = at->next) {
    auto* closure = static_cast<GClosure*>(at->data);
    GtkAccelKey* key = gtk_accel_group_find(
        gtk_accel_group_from_accel_closure(closure),
        [](GtkAccelKey*, GClosure* found, gpointer wanted) -> gboolean { return found == wanted; },
        closure);
    if (!key) continue;
    gchar* name = gtk_accelerator_name(key->accel_key, key->accel_mods);
    text = name;
    g_free(name);
  }
  g_list_free(closures);
  return text;
}

void printMenu(GtkWidget* shell, int depth) {
  GList* items = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* at = items; at; at = at->next) {
    auto* item = GTK_WIDGET(at->data);
    std::string indent(2 * depth, ' ');
    if (GTK_IS_SEPARATOR_MENU_ITEM(item)) {
      std::printf("%s-\n", indent.c_str());
      continue;
    }
    std::string shortcut = shortcutOf(item);
    std::printf("%s%s%s%s\n", indent.c_str(), gtk_menu_item_get_label(GTK_MENU_ITEM(item)),
                shortcut.empty() ? "" : "\t", shortcut.c_str());
    if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item))) {
      printMenu(submenu, depth + 1);
    }
  }
  g_list_free(items);
}

}  // namespace

int main() {
  if (!gtk_init_check(nullptr, nullptr)) return 1;
  oak::gtk::MenuTarget target;
  target.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  GtkWidget* bar = oak::gtk::buildMenuBar(&target, "Oakscribe");
  gtk_container_add(GTK_CONTAINER(target.window), bar);
  gtk_widget_show_all(GTK_WIDGET(target.window));
  printMenu(bar, 0);
  return 0;
}
