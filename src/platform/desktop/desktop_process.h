// DesktopProcess: starts the desktop's helper programs (xdg-open, zenity) with an argument
// vector — never through a shell, so no character of a path or text can run a command.
// Every descriptor above stderr is closed in the child, and its standard input is /dev/null.
//
// Whether the desktop may be used at all follows the engine's URL opener: a headless run or a
// test disables launching there, and then nothing is started here either.
#pragma once

#include <string>
#include <vector>

class DesktopProcess {
 public:
  // True when programs may be started and a display (X11 or Wayland) is there to show them.
  static bool hasDisplay();
  // True when `program` is an executable file in PATH (or a path to one).
  static bool isInstalled(const std::string& program);

  // Starts argv[0] with argv and does not wait for it (it is adopted by init). False with one
  // diagnostic line when it could not be started.
  static bool launchDetached(const std::vector<std::string>& argv);
  // Runs argv to its end, collecting at most maxOutput bytes of its standard output. Returns
  // its exit status (0 = success), or -1 when it could not be started or was killed. Blocks:
  // call it off the engine thread.
  static int run(const std::vector<std::string>& argv, std::string& output,
                 size_t maxOutput = 1 << 16);
};
