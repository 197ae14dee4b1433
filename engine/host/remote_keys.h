// RemoteKeys: the keyboard standing in for a remote control on hosts that have none. Right
// and Enter are the remote's select (code 11), Left its left (code 100); every other key is
// left to the ordinary key events (Escape stays the back key). The desktop window and the
// input script both go through here, so a script presses the same remote a person does.
#pragma once

#include <optional>

#include "engine/input/event_keyboard.h"

namespace engine {

class RemoteKeys {
 public:
  // The remote code a key stands for, if any.
  static std::optional<int> codeForKey(EventKeyboard::KeyCode key);
  // Posts the key's remote code; false (and nothing posted) for a key that is no remote key.
  static bool press(EventKeyboard::KeyCode key);
};

}  // namespace engine
