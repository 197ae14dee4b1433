/*
 * Checks an address, remembers and traces it, then hands it to the host's callback or to a
 * separate launcher process. open() copies the settings under the mutex and releases it before
 * anything slow runs. launch() forks twice and learns the outcome from two sources: the exit
 * status of the first child, and a pipe that carries the error of a failed exec.
 */
#include "engine/services/url_opener.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/core/log.h"
#include "engine/trace/trace.h"

namespace engine {

namespace {

bool isSchemeStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSchemeChar(char c) {
  return isSchemeStart(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Closes every descriptor above stderr except `keep` (the game's files and sockets are not the
// launcher's business).
void closeInheritedDescriptors(int keep) {
#if defined(__linux__) && defined(__GLIBC__) && \
    (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Closes the ranges on both sides of `keep`: for 7 these are 3 to 6, then 8 upwards. With `keep`
  // at 3 the lower range would be empty and the call would fail, so it is skipped. If either call
  // fails, the loop below does the work.
  bool below = keep <= 3 || ::close_range(3, static_cast<unsigned>(keep) - 1, 0) == 0;
  if (below && ::close_range(static_cast<unsigned>(keep) + 1, ~0U, 0) == 0) return;
#endif
  long highest = ::sysconf(_SC_OPEN_MAX);
  // sysconf gives -1 when there is no fixed limit, and a huge limit would make the loop slow, so
  // both are capped.
  if (highest < 0 || highest > 65536) highest = 65536;
  for (int fd = 3; fd < highest; ++fd) {
    if (fd != keep) ::close(fd);
  }
}

}  // namespace

UrlOpener& UrlOpener::getInstance() {
  static UrlOpener instance;
  return instance;
}

std::string UrlOpener::schemeOf(const std::string& url) {
  if (url.empty() || !isSchemeStart(url[0])) return "";
  size_t i = 1;
  while (i < url.size() && isSchemeChar(url[i]))
    ++i;
  // The scheme must end at a colon: "HTTPS:x" gives "https", while "a/b:c" stops at the slash and
  // gives "".
  if (i >= url.size() || url[i] != ':') return "";
  std::string scheme = url.substr(0, i);
  for (char& c : scheme) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return scheme;
}

bool UrlOpener::isAllowed(const std::string& url) {
  for (char c : url) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
    // characters without this cast.
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return false;
  }
  std::string scheme = schemeOf(url);
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

bool UrlOpener::open(const std::string& url) {
  if (!isAllowed(url)) {
    std::string shown;
    for (char c : url) {  // keep the diagnostic on one line
      unsigned char byte = static_cast<unsigned char>(c);
      shown += (byte < 0x20 || byte == 0x7f) ? '?' : c;
    }
    Log::diagnostic("url", "refusing to open the address \"" + shown +
                               "\": only http, https and mailto addresses are opened");
    return false;
  }
  bool enabled;
  std::string program;
  Launcher hostLauncher;
  {
    // History and settings are handled in one locked step, so the launch uses a consistent set
    // even if another thread changes them. The 101st address pushes out the oldest.
    std::lock_guard lock(mutex);
    history.push_back(url);
    if (history.size() > kHistorySize) history.erase(history.begin());
    enabled = launchEnabled;
    program = launcherProgram;
    hostLauncher = launcher;
  }
  Trace::getInstance().write("url", {{"url", url}});
  if (!enabled) return true;
  // A copy, called unlocked: the host's launcher may take its time or ask the opener back.
  if (hostLauncher) return hostLauncher(url);
#if defined(__ANDROID__)
  Log::diagnostic("url", "cannot open the address: the host installed no way to open addresses");
  return false;
#else
  return launch(program, url);
#endif
}

bool UrlOpener::launch(const std::string& program, const std::string& url) const {
  // Everything the children need is prepared before fork: after it, only async-signal-safe
  // calls are made (the game may have other threads).
  std::string programCopy = program;
  // execvp wants writable char pointers, hence the copies. isAllowed() has already refused NUL, so
  // the argument cannot end early.
  std::string urlCopy = url;
  char* argv[] = {programCopy.data(), urlCopy.data(), nullptr};
  // A failure here is tolerated: the launcher then keeps the game's standard input.
  int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  // The launcher reports a failed execvp through this pipe; a successful one closes it.
  int report[2];
  // Close-on-exec is what makes the pipe work: without it the started program would hold the write
  // end and the read below would wait until it exits.
  if (::pipe2(report, O_CLOEXEC) != 0) {
    // Saved first, because close() and the logging may change errno.
    int error = errno;
    if (devNull >= 0) ::close(devNull);
    Log::diagnostic("url",
                    std::string("cannot open the address: pipe failed: ") + std::strerror(error));
    return false;
  }

  pid_t child = ::fork();
  if (child < 0) {
    int error = errno;
    if (devNull >= 0) ::close(devNull);
    ::close(report[0]);
    ::close(report[1]);
    Log::diagnostic("url",
                    std::string("cannot open the address: fork failed: ") + std::strerror(error));
    return false;
  }
  if (child == 0) {
    // The intermediate child: start the launcher and leave at once, so the launcher is
    // adopted by init and the game never has to reap it.
    pid_t grandchild = ::fork();
    // _exit skips the exit handlers and stdio buffers copied from the game, which would otherwise
    // run or be flushed twice. Status 1 tells the game that the second fork failed.
    if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
    ::setsid();
    // The duplicate does not inherit close-on-exec, so standard input stays open in the new
    // program.
    if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
    int reportFd = report[1];
    closeInheritedDescriptors(reportFd);
    // An empty signal mask and default SIGPIPE for the new program.
    sigset_t none;
    // A blocked signal or an ignored SIGPIPE would otherwise carry over through exec.
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::execvp(argv[0], argv);
    int error = errno;
    ssize_t ignored = ::write(reportFd, &error, sizeof error);
    (void)ignored;
    ::_exit(127);
  }
  // The game's own write end must be closed before the read below, or end of file would never
  // arrive.
  if (devNull >= 0) ::close(devNull);
  ::close(report[1]);
  int status = 0;
  // Waits for the intermediate child, which exits right after its fork, and retries when a signal
  // interrupts.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  bool started = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  int execError = 0;
  if (started) {
    ssize_t got;
    // Blocks until the exec has succeeded or failed. Success closes the last write end and read
    // returns 0; failure delivers a whole int, for example ENOENT when the program is not in PATH.
    while ((got = ::read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof execError)) started = false;
  }
  ::close(report[0]);
  if (!started) {
    // execError is still 0 when a fork failed or the child ended badly, and the general wording is
    // used then.
    Log::diagnostic(
        "url", "cannot open the address with " + program + ": " +
                   (execError ? std::strerror(execError) : "the launcher could not be started"));
    return false;
  }
  return true;
}

void UrlOpener::setLaunchEnabled(bool enabled) {
  std::lock_guard lock(mutex);
  launchEnabled = enabled;
}

bool UrlOpener::isLaunchEnabled() const {
  std::lock_guard lock(mutex);
  return launchEnabled;
}

void UrlOpener::setLauncherProgram(const std::string& program) {
  std::lock_guard lock(mutex);
  launcherProgram = program.empty() ? "xdg-open" : program;
}

std::string UrlOpener::getLauncherProgram() const {
  std::lock_guard lock(mutex);
  return launcherProgram;
}

void UrlOpener::setLauncher(Launcher newLauncher) {
  std::lock_guard lock(mutex);
  launcher = std::move(newLauncher);
}

bool UrlOpener::hasLauncher() const {
  std::lock_guard lock(mutex);
  return static_cast<bool>(launcher);
}

std::vector<std::string> UrlOpener::getOpenedUrls() const {
  std::lock_guard lock(mutex);
  return history;
}

std::string UrlOpener::getLastUrl() const {
  std::lock_guard lock(mutex);
  return history.empty() ? "" : history.back();
}

void UrlOpener::clearHistory() {
  std::lock_guard lock(mutex);
  history.clear();
}

}  // namespace engine
