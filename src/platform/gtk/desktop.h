#pragma once
// The desktop shell: one GTK window with the menu bar and a web view that
// shows the embedded interface and carries its calls to the operation
// table.
#include <memory>
#include <string>

#include "app/app.h"

namespace oak::gtk {

struct WindowOptions {
  std::string title;
  int width = 0;
  int height = 0;
  int minWidth = 0;
  int minHeight = 0;
  // Shown until the page paints, so the window never flashes white.
  double red = 0, green = 0, blue = 0, alpha = 1;  // each 0..1
};

// Runs until the window closes; fails only when the shell cannot start.
// A `book` folder is opened at once, as if chosen in the open dialog.
Status runDesktop(std::shared_ptr<App> app, const WindowOptions& options,
                  const std::string& book = "");

}  // namespace oak::gtk
