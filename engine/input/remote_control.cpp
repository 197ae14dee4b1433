/*
 * Traces a remote-control code and dispatches it as a custom event.
 */
#include "engine/input/remote_control.h"

#include "engine/core/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/trace/trace.h"

namespace engine {

void RemoteControl::post(int code, const Vec2& point) {
  Trace::getInstance().write("remote", {{"code", code}, {"x", point.x}, {"y", point.y}});
  // Lives on this stack frame, so listeners must copy what they keep.
  RemoteControlEvent payload{code, point};
  Director::getInstance()->getEventDispatcher().dispatchCustomEvent(EVENT_NAME, &payload);
}

}  // namespace engine
