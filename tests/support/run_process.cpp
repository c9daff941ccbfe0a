/*
 * Starts a program with its three standard streams tied to memory files, waits for it to end and
 * only then reads what it wrote. The git helpers build on that: they assemble a closed
 * environment, run the command and turn a nonzero status into an exception.
 */
#include "support/run_process.h"

#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace oak::test {

namespace {

// Memory files instead of pipes: the child never blocks on a full pipe and
// the parent needs no polling loop.
int memoryFile(const std::string& content) {
  // Close-on-exec keeps this descriptor out of the child; the copies dup2 makes on 0, 1 and 2 do
  // not carry the flag and stay open.
  int fd = memfd_create("oakscribe-process", MFD_CLOEXEC);
  if (fd < 0) throw std::runtime_error("memfd_create failed");
  // write may take only part of the content, so the loop goes on from what is done.
  for (size_t done = 0; done < content.size();) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n <= 0) throw std::runtime_error("writing the child's input failed");
    done += static_cast<size_t>(n);
  }
  // The child shares this file offset and would otherwise start reading at the end.
  lseek(fd, 0, SEEK_SET);
  return fd;
}

std::string readAll(int fd) {
  std::string text;
  // The child's writes moved the shared offset to the end of its output.
  lseek(fd, 0, SEEK_SET);
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const Environment& env,
                         const std::filesystem::path& cwd, const std::string& input) {
  int in = memoryFile(input), out = memoryFile(""), err = memoryFile("");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> pairs;
  for (const auto& [key, value] : env) pairs.push_back(key + "=" + value);
  std::vector<char*> envp;
  // Pointers are taken only once `pairs` is full, since growing the vector would move the strings
  // and leave earlier pointers dangling.
  for (auto& p : pairs) envp.push_back(p.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv.at(0).c_str(), &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ProcessResult result;
  if (rc == 0) {
    int status = 0;
    // A signal can interrupt the wait, so it is tried again.
    while (waitpid(pid, &status, 0) < 0) {
    }
    // A child killed by a signal gives -1, the same status as one that never started; only the
    // latter sets the "cannot start" text.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readAll(out);
    result.err = readAll(err);
  } else {
    result.err = "cannot start " + argv[0];
  }
  close(in);
  close(out);
  close(err);
  return result;
}

Environment isolatedGitEnvironment(const std::filesystem::path& home) {
  const char* path = std::getenv("PATH");
  return {{"PATH", path ? path : "/usr/bin:/bin"},
          {"HOME", home.string()},
          {"XDG_CONFIG_HOME", (home / ".config").string()},
          {"GIT_CONFIG_NOSYSTEM", "1"},
          {"GIT_TERMINAL_PROMPT", "0"},
          {"GIT_AUTHOR_NAME", "Test Writer"},
          {"GIT_AUTHOR_EMAIL", "test@example.invalid"},
          {"GIT_COMMITTER_NAME", "Test Writer"},
          {"GIT_COMMITTER_EMAIL", "test@example.invalid"},
          {"LC_ALL", "C"}};
}

std::string git(const std::filesystem::path& home, const std::filesystem::path& cwd,
                const std::vector<std::string>& args, const std::string& input,
                const Environment& extra) {
  std::vector<std::string> argv{"git"};
  argv.insert(argv.end(), args.begin(), args.end());
  Environment env = isolatedGitEnvironment(home);
  // Applied last, so `extra` overrides the isolated defaults on equal names.
  for (const auto& [key, value] : extra) env[key] = value;
  ProcessResult r = runProcess(argv, env, cwd, input);
  if (r.status != 0) {
    std::string command;
    for (const auto& a : argv) command += a + " ";
    throw std::runtime_error(command + "failed: " + r.err + r.out);
  }
  return r.out;
}

}  // namespace oak::test
