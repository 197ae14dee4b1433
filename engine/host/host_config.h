// What an application tells the host about itself, so the engine names no game: the program
// name its diagnostics and usage start with, the window title and default size, the folder of
// the default writable directory, the application's own command-line flags, which the host
// reads in the same pass, with the same syntax, as its own, and how to tell its content is there.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct HostFlag {
  std::string name;       // with its dashes: "--name"
  std::string valueName;  // "FILE" in the usage; empty for a flag that takes no value
  // Gets the value ("" for a flag without one); false with a one-line reason in *error.
  std::function<bool(const std::string& value, std::string* error)> apply;
};

struct HostConfig {
  std::string programName = "host";
  std::string title;
  int width = 960;
  int height = 640;
  std::string writableFolder;  // $XDG_DATA_HOME/<this>/ unless --writable says otherwise
  std::vector<HostFlag> flags;
  // Files of which at least one must be found through the search paths for the content to be
  // there at all; when none is, the host stops with exit code 2 and one line before anything
  // starts. Empty: nothing is checked.
  std::vector<std::string> contentMarkers;
};

}  // namespace engine
