/*
 * Starts a child process with its standard streams redirected, waits for it, books its CPU time to
 * the calling thread and turns a failure into a BakeError. The log file serves both as the child's
 * output and as the source of the error text, so it is read back only after the child has ended.
 */
#include "tools/bake/core/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/cpu_time.h"

extern char** environ;

namespace bake {

// Skips lines of white space only. No log path, or a log that cannot be opened, gives an empty
// string, and the error then goes without a detail.
static std::string lastLineOf(const std::filesystem::path& log) {
  if (log.empty()) return "";
  std::ifstream in(log);
  std::string line, last;
  while (std::getline(in, line))
    if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
  return last;
}

void runProgram(const std::vector<std::string>& argv, const SpawnOptions& options) {
  if (argv.empty()) throw BakeError("runProgram: empty argument vector");
  std::vector<char*> args;
  // The pointers refer to the strings in argv, which outlive the call; the cast only satisfies the
  // signature of posix_spawnp.
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string input = options.stdinFile.empty() ? "/dev/null" : options.stdinFile.string();
  std::string output = options.logFile.empty() ? "/dev/null" : options.logFile.string();
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must come after descriptor 1 is opened, since it copies that one. Sharing one open file also
  // shares the offset, so stdout and stderr do not overwrite each other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);

  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number instead of setting errno.
  if (rc != 0) throw BakeError("cannot start " + argv[0] + ": " + std::strerror(rc));

  int status = 0;
  rusage usage{};
  // A signal can interrupt the wait while the child still runs, so EINTR means wait again. wait4
  // also reports the usage of this one child.
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) throw BakeError("lost " + argv[0] + ": " + std::strerror(errno));
  }
  // Booked before the status is checked, so failed runs count too. User 1.2 s plus system 0.3 s
  // adds 1.5 s.
  addCpuOnBehalf(static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  std::ostringstream message;
  message << argv[0];
  if (WIFEXITED(status))
    message << " exited with " << WEXITSTATUS(status);
  else
    message << " was killed by signal " << WTERMSIG(status);
  std::string last = lastLineOf(options.logFile);
  if (!last.empty()) message << ": " << last;
  throw BakeError(message.str());
}

bool programExists(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty PATH entry stands for the current folder.
    std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace bake
