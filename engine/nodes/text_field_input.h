// The keyboard side of text entry, one field at a time: the host feeds what the user types
// into the attached text field through these static entry points.
//
// For the host (desktop: SDL):
//   - setKeyboardHandler(fn): fn(true) when a field attaches (start text input, e.g.
//     SDL_StartTextInput), fn(false) when it detaches (SDL_StopTextInput).
//   - SDL_TEXTINPUT  -> TextInput::insertText(event.text.text)   (UTF-8)
//   - Backspace key  -> TextInput::deleteBackward()
//   - Return key     -> TextInput::insertText("\n")  (ends the entry: the field detaches)
// Each call goes to attachedField() and does nothing when no field is attached.
#pragma once

#include <functional>
#include <string>

namespace engine {

class TextField;

class TextInput {
 public:
  static TextField* attachedField();
  static void insertText(const std::string& utf8);
  static void deleteBackward();
  static void setKeyboardHandler(std::function<void(bool open)> handler);

  // Used by TextField: makes `field` the attached one (detaching nothing itself) or clears it.
  static void setAttachedField(TextField* field);
};

}  // namespace engine
