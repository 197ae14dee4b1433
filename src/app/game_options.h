// GameOptions: the game's own command-line flags, read by the host in the same pass as its own
// (engine/host/host_options.h). To add a flag, add its field here and one entry to the table
// in game_options.cpp.
//   --lang CODE          the language to start in (the launch stores it before Parameters reads it)
//   --camera-image FILE  the picture the desktop camera hands back
//   --packs-url ADDRESS  where resource packs are fetched from (an https address, a loopback
//                        http one, or a folder); default: the deployment settings' address
//   --open NAME          starts at the lesson of that character (lesson_opener.h)
#pragma once

#include <string>
#include <vector>

#include "engine/host/host_config.h"

struct GameOptions {
  std::string lang;
  std::string cameraImage;
  std::string packsUrl;
  std::string open;

  // The options of this run (empty until the host has read the command line).
  static GameOptions& getInstance();
  // The host flags that write into `options`, in the table's order.
  static std::vector<engine::HostFlag> hostFlags(GameOptions& options);
};
