// EventKeyboard: a key going down or coming up. KEY_BACK is the device's back button (a
// desktop host maps Escape to it); the game closes screens on its release.
#pragma once

#include <string>

#include "engine/input/event.h"

namespace engine {

class EventKeyboard : public Event {
 public:
  // Digits and letters are contiguous so that hosts can map them by offset.
  enum class KeyCode {
    KEY_NONE,
    KEY_BACK,
    KEY_ESCAPE,
    KEY_BACKSPACE,
    KEY_TAB,
    KEY_ENTER,
    KEY_SPACE,
    KEY_MENU,
    KEY_LEFT_ARROW,
    KEY_RIGHT_ARROW,
    KEY_UP_ARROW,
    KEY_DOWN_ARROW,
    KEY_0,
    KEY_1,
    KEY_2,
    KEY_3,
    KEY_4,
    KEY_5,
    KEY_6,
    KEY_7,
    KEY_8,
    KEY_9,
    KEY_A,
    KEY_B,
    KEY_C,
    KEY_D,
    KEY_E,
    KEY_F,
    KEY_G,
    KEY_H,
    KEY_I,
    KEY_J,
    KEY_K,
    KEY_L,
    KEY_M,
    KEY_N,
    KEY_O,
    KEY_P,
    KEY_Q,
    KEY_R,
    KEY_S,
    KEY_T,
    KEY_U,
    KEY_V,
    KEY_W,
    KEY_X,
    KEY_Y,
    KEY_Z,
  };

  EventKeyboard(KeyCode keyCode, bool isPressed)
      : Event(Type::KEYBOARD), key(keyCode), pressed(isPressed) {}

  KeyCode getKeyCode() const { return key; }
  bool isPressed() const { return pressed; }

 private:
  KeyCode key;
  bool pressed;
};

// The key's name in the trace and the input script: "back", "enter", "7", "q".
std::string keyCodeName(EventKeyboard::KeyCode key);
// The key a name stands for; KEY_NONE for a name that is no key.
EventKeyboard::KeyCode keyCodeFromName(const std::string& name);

}  // namespace engine
