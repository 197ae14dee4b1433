/*
 * Keeps the typed text apart from what the label shows: edits change the field's own strings and
 * colours, then refresh() pushes either the text or the placeholder into the Label base. Keyboard
 * input counts only while TextInput names this field as the attached one, and the delegate can
 * veto attaching, detaching, inserting and deleting. Text set from code goes past the delegate but
 * is still cut to the length limit.
 */
#include "engine/nodes/text_field.h"

#include "engine/nodes/text_field_input.h"
#include "engine/nodes/text_field_utf8.h"

namespace engine {

TextField* TextField::create(const std::string& placeholder, const std::string& fontFile,
                             float fontSize) {
  return create(placeholder, Size(), TextHAlignment::LEFT, fontFile, fontSize);
}

TextField* TextField::create(const std::string& placeholder, const Size& dimensions,
                             TextHAlignment alignment, const std::string& fontFile,
                             float fontSize) {
  auto* field = new TextField();
  field->placeholder = placeholder;
  field->setDimensions(dimensions.width, dimensions.height);
  field->setHorizontalAlignment(alignment);
  field->setTTFConfig({fontFile, fontSize});
  field->refresh();
  return autoreleaseIf(field, true);
}

TextField::~TextField() {
  if (TextInput::attachedField() == this) TextInput::setAttachedField(nullptr);
}

void TextField::setString(const std::string& text) {
  // The cut is copied into a new string before the assignment because text may be input itself, as
  // when setMaxLength calls this.
  input = maxLength > 0 ? std::string(utf8::prefix(text, maxLength)) : text;
  refresh();
}

size_t TextField::getCharCount() const {
  return utf8::length(input);
}

void TextField::setPlaceholder(const std::string& text) {
  placeholder = text;
  refresh();
}

void TextField::setTextColor(const Color4B& c) {
  inputColor = c;
  refresh();
}

void TextField::setPlaceholderColor(const Color4B& c) {
  placeholderColor = c;
  refresh();
}

void TextField::setMaxLength(size_t count) {
  maxLength = count;
  if (maxLength > 0 && utf8::length(input) > maxLength) setString(input);
}

bool TextField::attachWithIME() {
  if (isAttachedWithIME()) return true;
  // This field's delegate is asked first, then that of the field now holding the keyboard; a
  // refusal from either leaves the attachment as it was.
  if (delegate && delegate->onTextFieldAttachWithIME(this)) return false;
  // Taking the keyboard over from another field keeps it open: the host sees no close.
  if (TextField* other = TextInput::attachedField()) {
    if (other->delegate && other->delegate->onTextFieldDetachWithIME(other)) return false;
  }
  TextInput::setAttachedField(this);
  return true;
}

bool TextField::detachWithIME() {
  if (!isAttachedWithIME()) return false;
  if (delegate && delegate->onTextFieldDetachWithIME(this)) return false;
  TextInput::setAttachedField(nullptr);
  return true;
}

bool TextField::isAttachedWithIME() const {
  return TextInput::attachedField() == this;
}

void TextField::insertText(const std::string& utf8Text) {
  if (!isAttachedWithIME()) return;
  std::string_view typed = utf8Text;
  const size_t newline = typed.find_first_of("\r\n");
  const bool ends = newline != std::string_view::npos;
  if (ends) typed = typed.substr(0, newline);
  if (maxLength > 0) {
    const size_t used = utf8::length(input);
    // Only the room left is filled: with a limit of 5 and "abc" present, typing "defg" inserts
    // "de". The comparison keeps the unsigned subtraction from wrapping.
    typed = used >= maxLength ? std::string_view() : utf8::prefix(typed, maxLength - used);
  }
  if (!typed.empty() && !(delegate && delegate->onTextFieldInsertText(this, std::string(typed)))) {
    input += typed;
    refresh();
  }
  // Runs even when the text before the newline was empty, cut away or refused. The delegate may
  // still refuse the detach, which leaves the keyboard open.
  if (ends) detachWithIME();
}

void TextField::deleteBackward() {
  if (!isAttachedWithIME() || input.empty()) return;
  // Erasing from the start of the last character, not the last byte, keeps the UTF-8 whole.
  const size_t start = utf8::lastCharStart(input);
  if (delegate && delegate->onTextFieldDeleteBackward(this, input.substr(start))) return;
  input.erase(start);
  refresh();
}

void TextField::onExit() {
  // A field that leaves the stage cannot keep the keyboard.
  if (isAttachedWithIME()) TextInput::setAttachedField(nullptr);
  Label::onExit();
}

void TextField::draw(Renderer& renderer, const Mat4& transform) {
  if (delegate && delegate->onDraw(this)) return;
  Label::draw(renderer, transform);
}

void TextField::refresh() {
  const bool empty = input.empty();
  // The Label:: qualifiers matter: this class's own setters would store the placeholder as typed
  // text and call refresh() again without end.
  Label::setTextColor(empty ? placeholderColor : inputColor);
  Label::setString(empty ? placeholder : input);
}

}  // namespace engine
