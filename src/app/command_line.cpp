#include "app/command_line.h"

#include "store/files.h"

namespace oak {

namespace {

CommandLine only(CommandLine::Action action, std::string problem = "") {
  return {.action = action, .book = "", .problem = std::move(problem)};
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args,
                             const std::string& workingFolder) {
  CommandLine line;
  bool options = true;
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "--help" || arg == "-h")) {
      return only(CommandLine::Action::help);
    } else if (options && arg == "--version") {
      return only(CommandLine::Action::version);
    } else if (options && arg.starts_with("-")) {
      return only(CommandLine::Action::misuse, "unknown option “" + arg + "”");
    } else if (arg.empty()) {
      return only(CommandLine::Action::misuse, "the book's folder is an empty name");
    } else if (!line.book.empty()) {
      return only(CommandLine::Action::misuse, "only one book can be opened at a time");
    } else {
      line.book = cleanPath(fs::path(workingFolder) / arg).string();
    }
  }
  return line;
}

std::string usageText() {
  return "Usage: oakscribe [BOOK]\n"
         "A writing workspace for novelists.\n"
         "\n"
         "  BOOK       a book's folder (the one holding project.json), opened at once\n"
         "  --help     show this help and quit\n"
         "  --version  show the version and quit\n";
}

std::string versionText() { return std::string("Oakscribe ") + OAKSCRIBE_VERSION + "\n"; }

}  // namespace oak
