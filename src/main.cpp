// The desktop program: one App on the system's secret store and bookmarks,
// one window showing the embedded interface.
#include <cstdio>
#include <memory>

#include "app/app.h"
#include "history/git_repo.h"
#include "platform/bookmarks.h"
#include "platform/gtk/desktop.h"
#include "platform/secret_service.h"

int main() {
  oak::ensureGitLibrary();
  auto app = std::make_shared<oak::App>(
      oak::Services{oak::makeSystemSecretBackend(), oak::makeSystemBookmarks()});
  const oak::gtk::WindowOptions window{
      .title = "Oakscribe",
      .width = 1180,
      .height = 780,
      .minWidth = 900,
      .minHeight = 600,
      .red = 17 / 255.0,
      .green = 17 / 255.0,
      .blue = 19 / 255.0,
      .alpha = 1,
  };
  if (oak::Status shell = oak::gtk::runDesktop(app, window); !shell) {
    std::fprintf(stderr, "Error: %s\n", shell.error().message.c_str());
  }
  return 0;
}
