/*
 * Turns finger reports into touch events, keeping one Touch per id in liveTouches from began until
 * ended or cancelled. Later phases go through follow(), which updates the stored Touch before
 * dispatching it.
 */
#include "engine/input/touch_input.h"

#include "engine/core/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/trace/trace.h"

namespace engine {

void TouchInput::dispatch(EventTouch::EventCode code, Touch* touch) {
  const Vec2& at = touch->getLocation();
  Trace::getInstance().write(
      "touch", {{"phase", touchPhaseName(code)}, {"id", touch->getId()}, {"x", at.x}, {"y", at.y}});
  EventTouch event(code, {touch});
  Director::getInstance()->getEventDispatcher().dispatchEvent(&event);
}

void TouchInput::began(int id, const Vec2& point) {
  // The old touch is cancelled at its own last location, so its listeners see a delta of zero.
  if (liveTouches.count(id)) cancelled(id, liveTouches[id]->getLocation());
  RefPtr<Touch> touch(Touch::create(id, point));
  // Stored before the dispatch, so getTouch() already finds it inside a began callback.
  liveTouches[id] = touch;
  dispatch(EventTouch::EventCode::BEGAN, touch.get());
}

bool TouchInput::follow(EventTouch::EventCode code, int id, const Vec2& point) {
  auto it = liveTouches.find(id);
  if (it == liveTouches.end()) return false;
  // Held here: a listener may start a new touch with this id while this one is dispatched.
  RefPtr<Touch> touch = it->second;
  touch->moveTo(point);
  dispatch(code, touch.get());
  return true;
}

void TouchInput::moved(int id, const Vec2& point) {
  follow(EventTouch::EventCode::MOVED, id, point);
}

void TouchInput::ended(int id, const Vec2& point) {
  // Holding the old touch keeps its address from being reused, so the pointer comparison below is
  // reliable. If a listener begins id 3 again during this dispatch, getTouch(3) differs and the
  // new touch stays.
  RefPtr<Touch> before(getTouch(id));
  if (!follow(EventTouch::EventCode::ENDED, id, point)) return;
  // Only the touch that ended leaves, not one that began again meanwhile.
  if (getTouch(id) == before.get()) liveTouches.erase(id);
}

void TouchInput::cancelled(int id, const Vec2& point) {
  RefPtr<Touch> before(getTouch(id));
  if (!follow(EventTouch::EventCode::CANCELLED, id, point)) return;
  if (getTouch(id) == before.get()) liveTouches.erase(id);
}

Touch* TouchInput::getTouch(int id) const {
  auto it = liveTouches.find(id);
  return it == liveTouches.end() ? nullptr : it->second.get();
}

}  // namespace engine
