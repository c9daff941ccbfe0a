#include "platform/gtk/gtk_shell.h"

#include <cstdio>
#include <functional>
#include <future>
#include <memory>

namespace oak::gtk {

namespace {

using Answer = std::function<void(std::string)>;
using DialogStart = std::function<void(Answer)>;

struct PendingDialog {
  DialogStart start;
  std::promise<std::string> answer;
};

// Runs `start` on the main loop and blocks this worker until the dialog it
// opens answers. The main loop itself keeps running meanwhile.
Result<std::string> awaitDialog(DialogStart start) {
  if (g_main_context_is_owner(g_main_context_default())) {
    return fail("a dialog cannot be awaited on the main loop");
  }
  auto pending = std::make_shared<PendingDialog>();
  pending->start = std::move(start);
  std::future<std::string> answer = pending->answer.get_future();
  auto* handle = new std::shared_ptr<PendingDialog>(pending);
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto job = *static_cast<std::shared_ptr<PendingDialog>*>(data);
        job->start([job](std::string path) { job->answer.set_value(std::move(path)); });
        return G_SOURCE_REMOVE;
      },
      handle, [](gpointer data) { delete static_cast<std::shared_ptr<PendingDialog>*>(data); });
  return answer.get();
}

struct ChooserSetup {
  std::string title;
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
  std::string startFolder;
  std::string defaultName;
  std::vector<FileFilter> filters;
  bool canCreateFolders = false;
};

void addFilter(GtkFileChooser* chooser, const FileFilter& filter) {
  GtkFileFilter* f = gtk_file_filter_new();
  gtk_file_filter_set_name(f, filter.name.c_str());
  // "*.png;*.jpg" stands for several patterns.
  gchar** patterns = g_strsplit(filter.pattern.c_str(), ";", -1);
  for (gchar** p = patterns; *p; ++p) {
    g_strstrip(*p);
    if (**p) gtk_file_filter_add_pattern(f, *p);
  }
  g_strfreev(patterns);
  gtk_file_chooser_add_filter(chooser, f);
}

void onChooserResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
  std::string path;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      path = name;
      g_free(name);
    }
  }
  (*answer)(std::move(path));
  g_object_unref(dialog);
}

Result<std::string> runChooser(GtkWindow* parent, ChooserSetup setup) {
  return awaitDialog([parent, setup = std::move(setup)](Answer answer) {
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(setup.title.c_str(), parent, setup.action, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    auto* chooser = GTK_FILE_CHOOSER(native);
    if (!setup.startFolder.empty()) {
      gtk_file_chooser_set_current_folder(chooser, setup.startFolder.c_str());
    }
    if (!setup.defaultName.empty()) {
      gtk_file_chooser_set_current_name(chooser, setup.defaultName.c_str());
    }
    for (const FileFilter& filter : setup.filters) addFilter(chooser, filter);
    gtk_file_chooser_set_create_folders(chooser, setup.canCreateFolders);
    if (setup.action == GTK_FILE_CHOOSER_ACTION_SAVE) {
      gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    }
    g_signal_connect(native, "response", G_CALLBACK(onChooserResponse),
                     new Answer(std::move(answer)));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
  });
}

}  // namespace

Result<std::string> GtkShell::chooseFolder(const FolderDialog& d) {
  return runChooser(
      parent_,
      {d.title, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, d.defaultDir, "", {}, d.canCreateFolders});
}

Result<std::string> GtkShell::chooseOpenFile(const OpenDialog& d) {
  return runChooser(parent_, {d.title, GTK_FILE_CHOOSER_ACTION_OPEN, "", "", d.filters, false});
}

Result<std::string> GtkShell::chooseSaveFile(const SaveDialog& d) {
  return runChooser(parent_, {d.title, GTK_FILE_CHOOSER_ACTION_SAVE, "", d.defaultName, d.filters,
                              d.canCreateFolders});
}

void GtkShell::openInBrowser(const std::string& url) {
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        const char* address = static_cast<const char*>(data);
        GError* error = nullptr;
        if (!g_app_info_launch_default_for_uri(address, nullptr, &error)) {
          std::fprintf(stderr, "cannot open %s: %s\n", address, error->message);
          g_error_free(error);
        }
        return G_SOURCE_REMOVE;
      },
      g_strdup(url.c_str()), g_free);
}

}  // namespace oak::gtk
