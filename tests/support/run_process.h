#pragma once
// Runs a program to its end with a given environment and input; used by the
// tests and benchmarks to drive `git` itself (the product never runs it).
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace oak::test {

struct ProcessResult {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

using Environment = std::map<std::string, std::string>;

ProcessResult runProcess(const std::vector<std::string>& argv, const Environment& env,
                         const std::filesystem::path& cwd = {}, const std::string& input = {});

// An environment for `git` that ignores the machine's own configuration:
// HOME and XDG_CONFIG_HOME point at `home`, no system file, fixed identity.
Environment isolatedGitEnvironment(const std::filesystem::path& home);

// Runs `git args...` in `cwd` under isolatedGitEnvironment(home) plus
// `extra`; throws with git's output when it fails.
std::string git(const std::filesystem::path& home, const std::filesystem::path& cwd,
                const std::vector<std::string>& args, const std::string& input = {},
                const Environment& extra = {});

}  // namespace oak::test
