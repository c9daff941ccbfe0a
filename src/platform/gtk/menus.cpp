#include "platform/gtk/menus.h"

#include <gdk/gdkkeysyms.h>

#include <vector>

namespace oak::gtk {

namespace {

struct Shortcut {
  guint key = 0;
  GdkModifierType modifiers = GdkModifierType(0);
};

GtkWidget* addItem(GtkWidget* menu, GtkAccelGroup* accels, const char* label, GCallback activate,
                   gpointer target, Shortcut shortcut = {}) {
  GtkWidget* item = gtk_menu_item_new_with_label(label);
  g_signal_connect_swapped(item, "activate", activate, target);
  if (shortcut.key) {
    gtk_widget_add_accelerator(item, "activate", accels, shortcut.key, shortcut.modifiers,
                               GTK_ACCEL_VISIBLE);
  }
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  return item;
}

GtkWidget* addSubmenu(GtkWidget* shell, const char* label, GtkAccelGroup* accels) {
  GtkWidget* item = gtk_menu_item_new_with_label(label);
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_set_accel_group(GTK_MENU(menu), accels);
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
  gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
  return menu;
}

void addSeparator(GtkWidget* menu) {
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
}

// A desktop without a global menu has no "other applications" to hide and
// only one window to show: Hide iconifies, Show All brings the window back.
void hideWindow(MenuTarget* target) { gtk_window_iconify(target->window); }
void hideOthers(MenuTarget*) {}
void showAll(MenuTarget* target) {
  gtk_window_deiconify(target->window);
  gtk_window_present(target->window);
}
// The same request as the window's close button, so pending writes end first.
void quit(MenuTarget* target) { gtk_window_close(target->window); }

template <const char* Command>
void editingCommand(MenuTarget* target) {
  if (target->view) webkit_web_view_execute_editing_command(target->view, Command);
}

constexpr char kUndo[] = WEBKIT_EDITING_COMMAND_UNDO;
constexpr char kRedo[] = WEBKIT_EDITING_COMMAND_REDO;
constexpr char kCut[] = WEBKIT_EDITING_COMMAND_CUT;
constexpr char kCopy[] = WEBKIT_EDITING_COMMAND_COPY;
constexpr char kPaste[] = WEBKIT_EDITING_COMMAND_PASTE;
constexpr char kPastePlain[] = WEBKIT_EDITING_COMMAND_PASTE_AS_PLAIN_TEXT;
constexpr char kDelete[] = "Delete";
constexpr char kSelectAll[] = WEBKIT_EDITING_COMMAND_SELECT_ALL;

// Speech goes through speech-dispatcher's spd-say when it is installed.
constexpr const char* kSelectedText = R"((() => {
  const e = document.activeElement;
  if ((e instanceof HTMLTextAreaElement || e instanceof HTMLInputElement) &&
      e.selectionStart !== e.selectionEnd) {
    return e.value.slice(e.selectionStart, e.selectionEnd);
  }
  return String(window.getSelection() ?? "");
})())";

void runSpeaker(const char* const* arguments) {
  gchar* program = g_find_program_in_path("spd-say");
  if (!program) return;
  std::vector<const char*> argv{program};
  for (const char* const* a = arguments; *a; ++a) argv.push_back(*a);
  argv.push_back(nullptr);
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, const_cast<gchar**>(argv.data()), nullptr, G_SPAWN_DEFAULT, nullptr,
                     nullptr, nullptr, &error)) {
    g_printerr("cannot start spd-say: %s\n", error->message);
    g_error_free(error);
  }
  g_free(program);
}

void speakSelection(MenuTarget* target) {
  if (!target->view) return;
  webkit_web_view_evaluate_javascript(
      target->view, kSelectedText, -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (!value) return;
        gchar* text = jsc_value_to_string(value);
        if (text && *text) {
          const char* arguments[] = {"--", text, nullptr};
          runSpeaker(arguments);
        }
        g_free(text);
        g_object_unref(value);
      },
      nullptr);
}

void stopSpeaking(MenuTarget*) {
  const char* arguments[] = {"--cancel", nullptr};
  runSpeaker(arguments);
}

gboolean pageFirst(GtkWidget* widget, GdkEventKey* event, gpointer) {
  GtkWindow* window = GTK_WINDOW(widget);
  // The web view answers asynchronously: keys the page does not handle come
  // back here a second time, and then fall through to the shortcuts.
  if (gtk_window_propagate_key_event(window, event)) return TRUE;
  if (gtk_window_activate_key(window, event)) return TRUE;
  gtk_bindings_activate_event(G_OBJECT(window), event);
  // Handled either way: the default handler would offer the key to the page again.
  return TRUE;
}

}  // namespace

GtkWidget* buildMenuBar(MenuTarget* target, const std::string& appName) {
  GtkAccelGroup* accels = gtk_accel_group_new();
  gtk_window_add_accel_group(target->window, accels);
  g_object_unref(accels);
  GtkWidget* bar = gtk_menu_bar_new();
  const auto ctrl = GDK_CONTROL_MASK;
  const auto ctrlShift = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK);

  GtkWidget* app = addSubmenu(bar, appName.c_str(), accels);
  addItem(app, accels, ("Hide " + appName).c_str(), G_CALLBACK(hideWindow), target);
  addItem(app, accels, "Hide Others", G_CALLBACK(hideOthers), target);
  addItem(app, accels, "Show All", G_CALLBACK(showAll), target);
  addSeparator(app);
  addItem(app, accels, ("Quit " + appName).c_str(), G_CALLBACK(quit), target, {GDK_KEY_q, ctrl});

  GtkWidget* edit = addSubmenu(bar, "Edit", accels);
  addItem(edit, accels, "Undo", G_CALLBACK(editingCommand<kUndo>), target, {GDK_KEY_z, ctrl});
  addItem(edit, accels, "Redo", G_CALLBACK(editingCommand<kRedo>), target, {GDK_KEY_z, ctrlShift});
  addSeparator(edit);
  addItem(edit, accels, "Cut", G_CALLBACK(editingCommand<kCut>), target, {GDK_KEY_x, ctrl});
  addItem(edit, accels, "Copy", G_CALLBACK(editingCommand<kCopy>), target, {GDK_KEY_c, ctrl});
  addItem(edit, accels, "Paste", G_CALLBACK(editingCommand<kPaste>), target, {GDK_KEY_v, ctrl});
  addItem(edit, accels, "Paste and Match Style", G_CALLBACK(editingCommand<kPastePlain>), target,
          {GDK_KEY_v, ctrlShift});
  addItem(edit, accels, "Delete", G_CALLBACK(editingCommand<kDelete>), target,
          {GDK_KEY_Delete, GdkModifierType(0)});
  addItem(edit, accels, "Select All", G_CALLBACK(editingCommand<kSelectAll>), target,
          {GDK_KEY_a, ctrl});
  addSeparator(edit);
  GtkWidget* speech = addSubmenu(edit, "Speech", accels);
  addItem(speech, accels, "Start Speaking", G_CALLBACK(speakSelection), target);
  addItem(speech, accels, "Stop Speaking", G_CALLBACK(stopSpeaking), target);

  addSubmenu(bar, "View", accels);
  return bar;
}

void routeKeysToPageFirst(GtkWindow* window) {
  g_signal_connect(window, "key-press-event", G_CALLBACK(pageFirst), nullptr);
}

}  // namespace oak::gtk
