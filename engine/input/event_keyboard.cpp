/*
 * Converts between key codes and their short names in both directions. Digits and letters are
 * worked out by offset from the first code of their run, while the remaining keys come from one
 * table that both functions search, so an entry added there works both ways.
 */
#include "engine/input/event_keyboard.h"

#include <utility>

namespace engine {

namespace {
using KeyCode = EventKeyboard::KeyCode;

// Keys that are not digits or letters; those are named by their character.
constexpr std::pair<KeyCode, const char*> NAMED_KEYS[] = {
    {KeyCode::KEY_NONE, "none"},       {KeyCode::KEY_BACK, "back"},
    {KeyCode::KEY_ESCAPE, "escape"},   {KeyCode::KEY_BACKSPACE, "backspace"},
    {KeyCode::KEY_TAB, "tab"},         {KeyCode::KEY_ENTER, "enter"},
    {KeyCode::KEY_SPACE, "space"},     {KeyCode::KEY_MENU, "menu"},
    {KeyCode::KEY_LEFT_ARROW, "left"}, {KeyCode::KEY_RIGHT_ARROW, "right"},
    {KeyCode::KEY_UP_ARROW, "up"},     {KeyCode::KEY_DOWN_ARROW, "down"},
};

int offsetFrom(KeyCode key, KeyCode first) {
  return static_cast<int>(key) - static_cast<int>(first);
}
}  // namespace

std::string keyCodeName(KeyCode key) {
  if (key >= KeyCode::KEY_0 && key <= KeyCode::KEY_9)
    return std::string(1, static_cast<char>('0' + offsetFrom(key, KeyCode::KEY_0)));
  // KEY_C is 2 past KEY_A, so it gives 'a' + 2, "c"; this relies on the enum keeping its letters
  // contiguous.
  if (key >= KeyCode::KEY_A && key <= KeyCode::KEY_Z)
    return std::string(1, static_cast<char>('a' + offsetFrom(key, KeyCode::KEY_A)));
  for (const auto& [code, name] : NAMED_KEYS)
    if (code == key) return name;
  return "none";
}

KeyCode keyCodeFromName(const std::string& name) {
  // Only lowercase letters match here: "Q" goes on to the table, is not found and gives KEY_NONE.
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= '0' && c <= '9')
      return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_0) + (c - '0'));
    if (c >= 'a' && c <= 'z')
      return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_A) + (c - 'a'));
  }
  for (const auto& [code, keyName] : NAMED_KEYS)
    if (name == keyName) return code;
  return KeyCode::KEY_NONE;
}

}  // namespace engine
