// Opens a web or mail address outside the game.
//
// open(url):
// - only the schemes http, https and mailto (any case) are handed on; anything else, an empty
//   address, or one holding a control character (NUL, newline, …) is refused with one diagnostic
//   line and false;
// - an accepted address is remembered (getOpenedUrls / getLastUrl), written to the trace as
//   {"kind":"url","url":…}, and — when launching is enabled and on the desktop only — handed to
//   the launcher program ("xdg-open") with fork/execvp as its single argument. There is NEVER a
//   shell in between, so no character of the address can run a command. The launcher runs
//   detached (double fork: nothing is left to reap, the game never waits for it) with every
//   descriptor above stderr closed.
// - setLaunchEnabled(false) (headless runs and tests) records without launching.
// On Android the platform bridge opens addresses through the host's Java side, so this class
// never launches a program there.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace engine {

class UrlOpener {
 public:
  static UrlOpener& getInstance();

  bool open(const std::string& url);

  void setLaunchEnabled(bool enabled);
  bool isLaunchEnabled() const;
  // The program the address is handed to (looked up in PATH by execvp). Default "xdg-open".
  void setLauncherProgram(const std::string& program);
  std::string getLauncherProgram() const;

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
  std::vector<std::string> history;
};

}  // namespace engine
