// Opens a web or mail address outside the game.
//
// open(url):
// - only the schemes http, https and mailto (any case) are handed on; anything else, an empty
//   address, or one holding a control character (NUL, newline, …) is refused with one diagnostic
//   line and false;
// - an accepted address is remembered (getOpenedUrls / getLastUrl), written to the trace as
//   {"kind":"url","url":…}, and — when launching is enabled — opened: by the launcher the host
//   installed (setLauncher), else on the desktop by the launcher program ("xdg-open"), started
//   with fork/execvp and the address as its single argument. There is NEVER a shell in between,
//   so no character of the address can run a command. The program runs detached (double fork:
//   nothing is left to reap, the game never waits for it) with every descriptor above stderr
//   closed. A phone has no such program: there, without an installed launcher, an accepted
//   address is reported on one line and open() is false.
// - The checks always come first: a refused address never reaches any launcher.
// - setLaunchEnabled(false) (headless runs and tests) records without launching.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class UrlOpener {
 public:
  // Opens an accepted address; true when it was handed on, false after a diagnostic line of
  // its own. Called on the thread that called open(), without the opener's lock held.
  using Launcher = std::function<bool(const std::string& url)>;

  static UrlOpener& getInstance();

  bool open(const std::string& url);

  void setLaunchEnabled(bool enabled);
  bool isLaunchEnabled() const;
  // The program the address is handed to (looked up in PATH by execvp). Default "xdg-open".
  void setLauncherProgram(const std::string& program);
  std::string getLauncherProgram() const;
  // How the host opens addresses where no launcher program serves (on Android, its Java side).
  // An empty launcher goes back to the launcher program.
  void setLauncher(Launcher launcher);
  bool hasLauncher() const;

  // Accepted addresses, oldest first (the last 100).
  std::vector<std::string> getOpenedUrls() const;
  std::string getLastUrl() const;
  void clearHistory();

  // True for an address open() would accept.
  static bool isAllowed(const std::string& url);
  // The scheme in lower case ("https"), or "" when the address does not start with one.
  static std::string schemeOf(const std::string& url);

  static constexpr size_t kHistorySize = 100;

 private:
  UrlOpener() = default;
  bool launch(const std::string& program, const std::string& url) const;

  mutable std::mutex mutex;
  bool launchEnabled = true;
  std::string launcherProgram = "xdg-open";
  Launcher launcher;
  std::vector<std::string> history;
};

}  // namespace engine
