// RemoteControl: the remote-control event "appleTV". A host with a remote (or one that lets
// the keyboard stand in for it) posts it; the engine itself never does. Its raw payload is a
// RemoteControlEvent, valid while the event is dispatched: a button code and, for the codes of
// a drag, a point in screen points.
#pragma once

#include "engine/core/math.h"

namespace engine {

struct RemoteControlEvent {
  int code = 0;
  Vec2 point{0, 0};
};

class RemoteControl {
 public:
  static constexpr const char* EVENT_NAME = "appleTV";
  // The codes a desktop keyboard stands in for.
  static constexpr int CODE_SELECT = 11;
  static constexpr int CODE_LEFT = 100;

  // Dispatches "appleTV" at once and records the code and point in the trace ("remote").
  static void post(int code, const Vec2& point = Vec2(0, 0));
};

}  // namespace engine
