/*
 * Looks a key up as a remote code and posts it: right arrow and enter both give select, left arrow
 * gives left, and for other keys press() returns false before posting.
 */
#include "engine/host/remote_keys.h"

#include "engine/input/remote_control.h"

namespace engine {

std::optional<int> RemoteKeys::codeForKey(EventKeyboard::KeyCode key) {
  switch (key) {
    case EventKeyboard::KeyCode::KEY_RIGHT_ARROW:
    case EventKeyboard::KeyCode::KEY_ENTER:
      return RemoteControl::CODE_SELECT;
    case EventKeyboard::KeyCode::KEY_LEFT_ARROW:
      return RemoteControl::CODE_LEFT;
    default:
      return std::nullopt;
  }
}

bool RemoteKeys::press(EventKeyboard::KeyCode key) {
  const std::optional<int> code = codeForKey(key);
  if (!code) return false;
  RemoteControl::post(*code);
  return true;
}

}  // namespace engine
