// TouchInput: the host's side of touches. The host (mouse, script player, device) reports each
// finger by id; this keeps one Touch per live id, so that listeners see its start and its
// previous location, dispatches the phase through the director's dispatcher and records it
// in the trace. Moves and ends of an id that never began are ignored; a new began for a
// live id first cancels the old touch.
#pragma once

#include <map>

#include "engine/core/math.h"
#include "engine/core/ref_ptr.h"
#include "engine/input/event_touch.h"
#include "engine/input/touch.h"

namespace engine {

class TouchInput {
 public:
  void began(int id, const Vec2& point);
  void moved(int id, const Vec2& point);
  void ended(int id, const Vec2& point);
  void cancelled(int id, const Vec2& point);

  // The live touch with this id, or null.
  Touch* getTouch(int id) const;
  size_t getLiveTouchCount() const { return liveTouches.size(); }

 private:
  // Moves the live touch to point and dispatches the phase; false for an unknown id.
  bool follow(EventTouch::EventCode code, int id, const Vec2& point);
  static void dispatch(EventTouch::EventCode code, Touch* touch);

  std::map<int, RefPtr<Touch>> liveTouches;
};

}  // namespace engine
