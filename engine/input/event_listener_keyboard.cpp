/*
 * Creates keyboard listeners and copies them.
 */
#include "engine/input/event_listener_keyboard.h"

namespace engine {

EventListenerKeyboard* EventListenerKeyboard::create() {
  return autoreleaseIf(new EventListenerKeyboard(), true);
}

EventListenerKeyboard* EventListenerKeyboard::clone() const {
  EventListenerKeyboard* copy = create();
  copy->setEnabled(isEnabled());
  // Replacing a callback on the original later does not affect the copy.
  copy->onKeyPressed = onKeyPressed;
  copy->onKeyReleased = onKeyReleased;
  return copy;
}

}  // namespace engine
