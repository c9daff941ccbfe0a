#pragma once
// The desktop's dialogs and browser hand-off. Operations call these from
// worker threads; each is carried out on the GTK main loop while the worker
// waits, so the window stays responsive.
#include <gtk/gtk.h>

#include "core/shell.h"

namespace oak::gtk {

class GtkShell final : public Shell {
 public:
  explicit GtkShell(GtkWindow* parent) : parent_(parent) {}

  Result<std::string> chooseFolder(const FolderDialog& dialog) override;
  Result<std::string> chooseOpenFile(const OpenDialog& dialog) override;
  Result<std::string> chooseSaveFile(const SaveDialog& dialog) override;
  void openInBrowser(const std::string& url) override;

 private:
  GtkWindow* parent_;  // touched on the main loop only
};

}  // namespace oak::gtk
