/*
 * Names the touch phases.
 */
#include "engine/input/event_touch.h"

namespace engine {

const char* touchPhaseName(EventTouch::EventCode code) {
  switch (code) {
    case EventTouch::EventCode::BEGAN:
      return "began";
    case EventTouch::EventCode::MOVED:
      return "moved";
    case EventTouch::EventCode::ENDED:
      return "ended";
    case EventTouch::EventCode::CANCELLED:
      return "cancelled";
  }
  // Reached only by a value outside the enum, so the result is never null.
  return "";
}

}  // namespace engine
