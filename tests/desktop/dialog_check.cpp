// Opens the desktop's dialogs the way operations do: from a worker thread
// while the main loop runs on. tests/desktop/dialogs.sh answers them with
// xdotool and reads the lines this prints: "<kind>: <answer>".
#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <thread>

#include "platform/gtk/gtk_shell.h"

namespace {

void print(const char* kind, const oak::Result<std::string>& answer) {
  std::printf("%s: %s\n", kind,
              answer ? answer->c_str() : ("error " + answer.error().message).c_str());
  std::fflush(stdout);
}

}  // namespace

int main() {
  if (!gtk_init_check(nullptr, nullptr)) return 1;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Dialog check");
  gtk_window_set_default_size(GTK_WINDOW(window), 900, 600);
  gtk_widget_show_all(window);
  oak::gtk::GtkShell shell(GTK_WINDOW(window));

  // On the main loop itself a dialog could never be answered: refused.
  g_idle_add(
      [](gpointer shell) -> gboolean {
        print("main loop",
              static_cast<oak::gtk::GtkShell*>(shell)->chooseFolder({"Refused", "", false}));
        return G_SOURCE_REMOVE;
      },
      &shell);
  std::thread worker([&shell] {
    print("save", shell.chooseSaveFile(
                      {"Export Manuscript", "book.md", {{"Markdown", "*.md;*.markdown"}}, true}));
    print("folder", shell.chooseFolder({"Open Project", g_get_home_dir(), false}));
    print("open", shell.chooseOpenFile({"Import Map", {{"Images", "*.png; *.jpg"}}}));
    g_idle_add(
        [](gpointer) -> gboolean {
          gtk_main_quit();
          return G_SOURCE_REMOVE;
        },
        nullptr);
  });
  gtk_main();
  worker.join();
  return 0;
}
