// The desktop program: one App on the system's secret store and bookmarks,
// one window showing the embedded interface.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/app.h"
#include "app/command_line.h"
#include "history/git_repo.h"
#include "platform/bookmarks.h"
#include "platform/gtk/desktop.h"
#include "platform/secret_service.h"
#include "search/text_match.h"

namespace {

// The error-code overload keeps a deleted or unreadable working folder from throwing; "." then
// stands in for the path.
std::string workingFolder() {
  std::error_code error;
  std::filesystem::path here = std::filesystem::current_path(error);
  return error ? "." : here.string();
}

}  // namespace

int main(int argc, char** argv) {
  const oak::CommandLine line =
      oak::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), workingFolder());
  // Help, version and misuse return before any library is set up or a display is opened, so they
  // also work in a plain terminal. Misuse exits with 2 and writes to stderr, leaving stdout empty.
  switch (line.action) {
    case oak::CommandLine::Action::help:
      std::fputs(oak::usageText().c_str(), stdout);
      return 0;
    case oak::CommandLine::Action::version:
      std::fputs(oak::versionText().c_str(), stdout);
      return 0;
    case oak::CommandLine::Action::misuse:
      std::fprintf(stderr, "oakscribe: %s\nTry “oakscribe --help” for more information.\n",
                   line.problem.c_str());
      return 2;
    case oak::CommandLine::Action::run:
      break;
  }

  // Both libraries are prepared before the App exists, and so before the bridge can start a call
  // thread.
  oak::ensureGitLibrary();
  oak::ensureUnicodeLibrary();
  auto app = std::make_shared<oak::App>(
      oak::Facilities{oak::makeSystemSecretBackend(), oak::makeSystemBookmarks()});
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
  if (oak::Status shell = oak::gtk::runDesktop(app, window, line.book); !shell) {
    std::fprintf(stderr, "Error: %s\n", shell.error().message.c_str());
  }
  return 0;
}
