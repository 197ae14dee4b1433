// A one-line text entry built on a label: shows the typed text, or the placeholder (in its own
// colour) while the text is empty; keeps at most maxLength characters (code points, so a
// multi-byte letter counts once); opens and closes the keyboard through TextInput and asks an
// optional delegate before each change.
//
// Typing arrives from the host through TextInput (text_field_input.h). A newline ends the
// entry: it closes the keyboard and is not inserted.
#pragma once

#include <cstddef>
#include <string>

#include "engine/nodes/label.h"

namespace engine {

class TextField;

// Every hook may refuse what is about to happen by returning true; the defaults allow it.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool onTextFieldAttachWithIME(TextField* /*sender*/) { return false; }
  virtual bool onTextFieldDetachWithIME(TextField* /*sender*/) { return false; }
  // `text` is what would be inserted (already cut to the room left).
  virtual bool onTextFieldInsertText(TextField* /*sender*/, const std::string& /*text*/) {
    return false;
  }
  // `removed` is the character that would go.
  virtual bool onTextFieldDeleteBackward(TextField* /*sender*/, const std::string& /*removed*/) {
    return false;
  }
  // True when the delegate drew the field itself (the field then draws nothing).
  virtual bool onDraw(TextField* /*sender*/) { return false; }
};

class TextField : public Label {
 public:
  static TextField* create(const std::string& placeholder, const std::string& fontFile,
                           float fontSize);
  // A field with fixed dimensions and horizontal alignment.
  static TextField* create(const std::string& placeholder, const Size& dimensions,
                           TextHAlignment alignment, const std::string& fontFile, float fontSize);
  ~TextField() override;

  // The typed text (never the placeholder). Longer text is cut to maxLength.
  void setString(const std::string& text) override;
  const std::string& getString() const override { return input; }
  size_t getCharCount() const;

  void setPlaceholder(const std::string& text);
  const std::string& getPlaceholder() const { return placeholder; }

  void setTextColor(const Color4B& c) override;
  const Color4B& getTextColor() const { return inputColor; }
  void setPlaceholderColor(const Color4B& c);
  const Color4B& getPlaceholderColor() const { return placeholderColor; }

  // 0: no limit.
  void setMaxLength(size_t count);
  size_t getMaxLength() const { return maxLength; }

  void setDelegate(TextFieldDelegate* d) { delegate = d; }
  TextFieldDelegate* getDelegate() const { return delegate; }

  // Opens the keyboard for this field (closing it for another one); false when refused.
  bool attachWithIME();
  // Closes it; false when refused or the field was not attached.
  bool detachWithIME();
  bool isAttachedWithIME() const;

  // What the keyboard types, through TextInput. Both are ignored by a detached field.
  void insertText(const std::string& utf8);
  void deleteBackward();

  void onExit() override;
  void draw(Renderer& renderer, const Mat4& transform) override;

 protected:
  TextField() = default;

 private:
  void refresh();

  std::string input;
  std::string placeholder;
  Color4B inputColor{255, 255, 255, 255};
  Color4B placeholderColor{127, 127, 127, 255};
  size_t maxLength = 0;
  TextFieldDelegate* delegate = nullptr;
};

}  // namespace engine
