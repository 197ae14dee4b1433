/*
 * Keeps the one field that has the keyboard, passes typing and deletion on to it, and drops both
 * while no field is attached.
 */
#include "engine/nodes/text_field_input.h"

#include "engine/nodes/text_field.h"

namespace engine {

namespace {

// Not retained: a field clears itself here when it detaches or is destroyed.
TextField* attached = nullptr;

std::function<void(bool)>& keyboardHandler() {
  static std::function<void(bool)> handler;
  return handler;
}

}  // namespace

TextField* TextInput::attachedField() {
  return attached;
}

void TextInput::insertText(const std::string& utf8) {
  if (attached) attached->insertText(utf8);
}

void TextInput::deleteBackward() {
  if (attached) attached->deleteBackward();
}

void TextInput::setKeyboardHandler(std::function<void(bool open)> handler) {
  keyboardHandler() = std::move(handler);
}

void TextInput::setAttachedField(TextField* field) {
  const bool wasOpen = attached != nullptr;
  attached = field;
  // Called only when the state flips between open and closed, and after the new field is stored,
  // so a handler that asks for attachedField() gets the new one.
  if (wasOpen != (field != nullptr) && keyboardHandler()) keyboardHandler()(field != nullptr);
}

}  // namespace engine
