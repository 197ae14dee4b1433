// KeyInput: the host's side of keys. Dispatches a press or release through the director's
// dispatcher and records it in the trace; keys have no state to keep between events.
#pragma once

#include "engine/input/event_keyboard.h"

namespace engine {

class KeyInput {
 public:
  static void pressed(EventKeyboard::KeyCode key);
  static void released(EventKeyboard::KeyCode key);

 private:
  static void dispatch(EventKeyboard::KeyCode key, bool isPressed);
};

}  // namespace engine
