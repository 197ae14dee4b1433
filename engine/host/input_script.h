// The input script of --script: one command a line, '#' starts a comment, points in screen
// points with the origin bottom-left.
//
//   wait SECONDS                    tap X Y               down X Y [ID]
//   move X Y [ID]                   up X Y [ID]           hold X Y SECONDS
//   drag X1 Y1 X2 Y2 SECONDS        key back              text "UTF-8 TEXT"
//   key left | key right | key enter    the remote keys of the desktop (remote_keys.h)
//   shot NAME.png                   quit
//   until scene NAME [TIMEOUT]      until event NAME [PAYLOAD] [TIMEOUT]
//
// Finger ids default to 0. A tap is down in one frame and up in the next; key back is pressed
// in one frame and released in the next. A drag moves once a frame along the straight line.
// `until` waits (default 10 s) for the running scene's main layer class or for a custom event
// posted after the previous command started; an `until event` with a single number after the
// name takes it as the timeout, so a numeric payload is written with a timeout after it.
// Text in quotes may hold \" and \\.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct ScriptCommand {
  enum class Op {
    Wait,
    Tap,
    Down,
    Move,
    Up,
    Hold,
    Drag,
    KeyBack,
    RemoteKey,
    Text,
    Shot,
    Quit,
    UntilScene,
    UntilEvent
  };
  Op op = Op::Wait;
  int line = 0;
  Vec2 from{0, 0};
  Vec2 to{0, 0};
  int finger = 0;
  double seconds = 0;  // wait, hold, drag; the timeout of until
  std::string text;    // text, shot file, scene or event name, key name
  std::string payload;
  bool hasPayload = false;
};

class InputScript {
 public:
  static constexpr double DEFAULT_UNTIL_TIMEOUT = 10.0;

  // False with "FILE:LINE: reason" in *error.
  bool parse(const std::string& source, const std::string& fileName, std::string* error);
  bool load(const std::string& path, std::string* error);

  const std::vector<ScriptCommand>& getCommands() const { return commands; }
  const std::string& getFileName() const { return fileName; }

 private:
  std::vector<ScriptCommand> commands;
  std::string fileName;
};

}  // namespace engine
