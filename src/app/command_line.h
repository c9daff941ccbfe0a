#pragma once
// What the desktop program is asked to do by its command line:
//   oakscribe [--help | --version | [--] BOOK]
#include <string>
#include <vector>

namespace oak {

struct CommandLine {
  enum class Action { run, help, version, misuse };
  Action action = Action::run;
  std::string book;     // run: the folder to open at once (absolute, cleaned); "" for none
  std::string problem;  // misuse: what is wrong, for the error line
};

// `args` leaves out the program's name; relative folders are taken from
// `workingFolder`.
CommandLine parseCommandLine(const std::vector<std::string>& args,
                             const std::string& workingFolder);

std::string usageText();
std::string versionText();

}  // namespace oak
