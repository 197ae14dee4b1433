/*
 * Turns a host's key report into a trace entry and a dispatched event.
 */
#include "engine/input/key_input.h"

#include "engine/core/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/trace/trace.h"

namespace engine {

void KeyInput::dispatch(EventKeyboard::KeyCode key, bool isPressed) {
  // Written before the dispatch, so the key precedes anything its listeners record. The event
  // below lives only for this call.
  Trace::getInstance().write(
      "key", {{"phase", isPressed ? "pressed" : "released"}, {"key", keyCodeName(key)}});
  EventKeyboard event(key, isPressed);
  Director::getInstance()->getEventDispatcher().dispatchEvent(&event);
}

void KeyInput::pressed(EventKeyboard::KeyCode key) {
  dispatch(key, true);
}

void KeyInput::released(EventKeyboard::KeyCode key) {
  dispatch(key, false);
}

}  // namespace engine
