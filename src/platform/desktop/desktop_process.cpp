/*
 * Starts helper programs by fork and execvp, either detached or with their output collected. Both
 * ways build the argument array before forking, because a child of a threaded process may not
 * allocate memory, and both call prepareChild just before execvp. launchDetached forks twice and
 * learns of a failed start through a pipe that closes on exec; run reads the program's output
 * until it ends and takes a failed start from exit status 127.
 */
#include "platform/desktop/desktop_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/core/log.h"
#include "engine/services/url_opener.h"

namespace {

void diagnostic(std::string_view line) {
  engine::Log::diagnostic("platform", line);
}

// In a child after fork: only async-signal-safe calls.
void prepareChild(int keep, int input) {
  if (input >= 0) ::dup2(input, STDIN_FILENO);
  // The limit may be unknown (-1) or huge, so the loop is capped at 65,536 to keep the start
  // quick. The descriptor in keep stays open for reporting a failed execvp; -1 keeps none.
  long highest = ::sysconf(_SC_OPEN_MAX);
  if (highest < 0 || highest > 65536) highest = 65536;
  for (int fd = 3; fd < highest; ++fd)
    if (fd != keep) ::close(fd);
  // The signal mask and ignored signals survive exec. Without this reset the program would start
  // with whatever the game had blocked or ignored.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::signal(SIGPIPE, SIG_DFL);
}

// The pointers lead into the strings of copies, which must stay alive and unchanged until execvp.
// The null at the end is how execvp finds the end of the list.
std::vector<char*> argvOf(std::vector<std::string>& copies) {
  std::vector<char*> argv;
  for (std::string& word : copies)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

bool DesktopProcess::hasDisplay() {
  if (!engine::UrlOpener::getInstance().isLaunchEnabled()) return false;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as no display.
  return (x11 && *x11) || (wayland && *wayland);
}

bool DesktopProcess::isInstalled(const std::string& program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/usr/bin:/bin";
  while (!folders.empty()) {
    // Without a colon, substr takes all that is left and the loop ends after this folder. An empty
    // part between two colons means the current folder, as in "/usr/bin::/opt/bin".
    const size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    std::string candidate = folder.empty() ? std::string(".") : std::string(folder);
    candidate += '/';
    candidate += program;
    struct stat info {};
    // Folders usually carry the execute bit too, so access alone would accept a folder with the
    // program's name. stat follows links, so a linked program counts.
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return true;
  }
  return false;
}

bool DesktopProcess::launchDetached(const std::vector<std::string>& words) {
  if (words.empty()) return false;
  std::vector<std::string> copies = words;
  std::vector<char*> argv = argvOf(copies);
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  // A failed execvp reports its errno through this pipe; a successful one closes it.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    if (devNull >= 0) ::close(devNull);
    diagnostic("cannot start " + words[0] + ": " + std::strerror(errno));
    return false;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    // Kept before the close calls, which may change errno.
    const int error = errno;
    if (devNull >= 0) ::close(devNull);
    ::close(report[0]);
    ::close(report[1]);
    diagnostic("cannot start " + words[0] + ": " + std::strerror(error));
    return false;
  }
  if (child == 0) {
    // Leave at once so that the program is adopted by init and nobody has to reap it.
    if (::fork() != 0) ::_exit(0);
    ::setsid();
    prepareChild(report[1], devNull);
    ::execvp(argv[0], argv.data());
    const int error = errno;
    ssize_t ignored = ::write(report[1], &error, sizeof error);
    (void)ignored;
    ::_exit(127);
  }
  // The parent's write end has to be closed as well: while it is open, the read below would never
  // see the end of the pipe.
  if (devNull >= 0) ::close(devNull);
  ::close(report[1]);
  int status = 0;
  // Waits for the first child only, which exits right after its own fork, so this is brief however
  // long the program runs. It also keeps that child from staying behind as a zombie.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int execError = 0;
  ssize_t got;
  while ((got = ::read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  // A whole int is the errno of a failed execvp. When exec succeeds the pipe closes without data,
  // read gives 0 and the program counts as started.
  if (got == static_cast<ssize_t>(sizeof execError)) {
    diagnostic("cannot start " + words[0] + ": " + std::strerror(execError));
    return false;
  }
  return true;
}

int DesktopProcess::run(const std::vector<std::string>& words, std::string& output,
                        size_t maxOutput) {
  output.clear();
  if (words.empty()) return -1;
  std::vector<std::string> copies = words;
  std::vector<char*> argv = argvOf(copies);
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    if (devNull >= 0) ::close(devNull);
    diagnostic("cannot start " + words[0] + ": " + std::strerror(errno));
    return -1;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    if (devNull >= 0) ::close(devNull);
    ::close(out[0]);
    ::close(out[1]);
    diagnostic("cannot start " + words[0] + ": " + std::strerror(error));
    return -1;
  }
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    prepareChild(-1, devNull);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  // As above, the write end goes too, or the reading loop would wait forever after the program has
  // ended.
  if (devNull >= 0) ::close(devNull);
  ::close(out[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(out[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    // Reading goes on once the limit is reached, because a program facing a full pipe would stop
    // and never exit. With a limit of 65,536, 65,000 bytes held and 4,096 read, the first 536 are
    // kept and the rest dropped.
    const size_t room = maxOutput > output.size() ? maxOutput - output.size() : 0;
    output.append(buffer, std::min(room, static_cast<size_t>(got)));
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status)) return -1;
  // The child exits with 127 when execvp fails, so a program that ends with 127 itself is also
  // treated as not started.
  if (WEXITSTATUS(status) == 127) {
    diagnostic("cannot start " + words[0]);
    return -1;
  }
  return WEXITSTATUS(status);
}
