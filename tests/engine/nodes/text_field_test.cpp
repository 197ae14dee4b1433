// Text fields: placeholder and colours, the length limit in characters for multi-byte text,
// the delegate's say over every change, and the keyboard entry points the host calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/autorelease_pool.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/font.h"
#include "engine/nodes/text_field.h"
#include "engine/nodes/text_field_input.h"
#include "engine/nodes/text_field_utf8.h"
#include "node_test_support.h"

namespace {

using engine::TextField;
using engine::TextInput;
using namespace testing_support;

TEST(Utf8Test, CountsAndCutsOnCharacterBoundaries) {
  struct Case {
    std::string text;
    size_t length;
    size_t prefix2Bytes;
    size_t lastStart;
  };
  for (const Case& c : std::vector<Case>{
           {"", 0, 0, 0},
           {"abc", 3, 2, 2},
           {"Привет", 6, 4, 10},
           {"日本", 2, 6, 3},
           {"a😀b", 3, 5, 5},
           {"\xff\xfe", 2, 2, 1},   // stray bytes count one each
           {"a\xe6\x97", 3, 2, 2},  // a character cut short at the end
           {"\xc0\xaf", 1, 2, 0},   // an overlong '/' is one invalid character
       }) {
    EXPECT_EQ(engine::utf8::length(c.text), c.length) << c.text;
    EXPECT_EQ(engine::utf8::prefix(c.text, 2).size(), c.prefix2Bytes) << c.text;
    EXPECT_EQ(engine::utf8::lastCharStart(c.text), c.lastStart) << c.text;
  }
}

// Records every delegate call and refuses what it is told to.
struct RecordingDelegate : engine::TextFieldDelegate {
  std::vector<std::string> calls;
  bool refuseAttach = false, refuseDetach = false, refuseInsert = false, refuseDelete = false;
  bool drawsItself = false;
  bool onTextFieldAttachWithIME(TextField*) override {
    calls.push_back("attach");
    return refuseAttach;
  }
  bool onTextFieldDetachWithIME(TextField*) override {
    calls.push_back("detach");
    return refuseDetach;
  }
  bool onTextFieldInsertText(TextField*, const std::string& text) override {
    calls.push_back("insert " + text);
    return refuseInsert;
  }
  bool onTextFieldDeleteBackward(TextField*, const std::string& removed) override {
    calls.push_back("delete " + removed);
    return refuseDelete;
  }
  bool onDraw(TextField*) override {
    calls.push_back("draw");
    return drawsItself;
  }
};

class TextFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_FONT(kLatinFont);
    field = TextField::create("Your name", kLatinFont, 30);
    ASSERT_NE(field, nullptr);
  }
  void TearDown() override {
    if (field) field->detachWithIME();
    TextInput::setKeyboardHandler(nullptr);
    // No director runs here, so drain its pool by hand: fields made by a test die with it.
    field.reset();
    engine::AutoreleasePool::getInstance().clear();
    engine::Font::purgeCache();
  }
  engine::RefPtr<TextField> field;
};

TEST_F(TextFieldTest, ShowsThePlaceholderInItsColourWhileEmpty) {
  field->setPlaceholderColor({10, 20, 30, 255});
  field->setTextColor({200, 0, 0, 255});
  EXPECT_EQ(field->getString(), "");
  ASSERT_EQ(field->getLayout().lines.size(), 1u);
  EXPECT_EQ(field->getLayout().lines[0], "Your name");
  EXPECT_EQ(field->Label::getTextColor(), (engine::Color4B{10, 20, 30, 255}));
  field->setString("Ann");
  EXPECT_EQ(field->getLayout().lines[0], "Ann");
  EXPECT_EQ(field->Label::getTextColor(), (engine::Color4B{200, 0, 0, 255}));
  field->setString("");
  EXPECT_EQ(field->getLayout().lines[0], "Your name");
}

TEST_F(TextFieldTest, MaxLengthCountsCharactersNotBytes) {
  field->setMaxLength(5);
  ASSERT_TRUE(field->attachWithIME());
  struct Step {
    std::string typed;  // "<" = delete backward
    std::string after;
  };
  for (const Step& s : std::vector<Step>{
           {"Привет", "Приве"},  // 6 letters, 12 bytes, cut to 5 letters
           {"x", "Приве"},       // full
           {"<", "Прив"},        // one two-byte letter goes
           {"日本", "Прив日"},   // room for one three-byte letter
           {"<", "Прив"},
           {"<", "При"},
       }) {
    if (s.typed == "<")
      TextInput::deleteBackward();
    else
      TextInput::insertText(s.typed);
    EXPECT_EQ(field->getString(), s.after) << s.typed;
    EXPECT_LE(field->getCharCount(), 5u);
  }
  field->setString("abcdefgh");
  EXPECT_EQ(field->getString(), "abcde");
  field->setMaxLength(30);
  field->setString(std::string(40, 'z'));
  EXPECT_EQ(field->getCharCount(), 30u);
}

TEST_F(TextFieldTest, KeyboardGoesToTheAttachedFieldOnly) {
  std::vector<bool> keyboard;
  TextInput::setKeyboardHandler([&](bool open) { keyboard.push_back(open); });
  engine::RefPtr<TextField> other(TextField::create("E-mail", kLatinFont, 30));

  TextInput::insertText("lost");  // nothing attached
  EXPECT_EQ(field->getString(), "");
  ASSERT_TRUE(field->attachWithIME());
  EXPECT_EQ(TextInput::attachedField(), field.get());
  TextInput::insertText("Jo");
  ASSERT_TRUE(other->attachWithIME());  // takes the keyboard over
  EXPECT_FALSE(field->isAttachedWithIME());
  TextInput::insertText("me@x");
  EXPECT_EQ(field->getString(), "Jo");
  EXPECT_EQ(other->getString(), "me@x");
  // Return ends the entry: nothing after the newline is typed and the keyboard closes.
  TextInput::insertText(".org\nignored");
  EXPECT_EQ(other->getString(), "me@x.org");
  EXPECT_EQ(TextInput::attachedField(), nullptr);
  TextInput::deleteBackward();
  EXPECT_EQ(other->getString(), "me@x.org");
  // Switching fields keeps the keyboard open; it closes once at the end.
  EXPECT_EQ(keyboard, (std::vector<bool>{true, false}));
}

TEST_F(TextFieldTest, DelegateSeesEveryChangeAndMayRefuseIt) {
  RecordingDelegate delegate;
  field->setDelegate(&delegate);
  field->setMaxLength(4);

  delegate.refuseAttach = true;
  EXPECT_FALSE(field->attachWithIME());
  EXPECT_FALSE(field->isAttachedWithIME());
  delegate.refuseAttach = false;
  EXPECT_TRUE(field->attachWithIME());

  TextInput::insertText("Ёжик!");  // offered already cut to the room left
  delegate.refuseInsert = true;
  TextInput::insertText("z");  // no room left: the delegate is not asked
  field->setMaxLength(0);
  TextInput::insertText("q");
  delegate.refuseInsert = false;
  delegate.refuseDelete = true;
  TextInput::deleteBackward();
  delegate.refuseDelete = false;
  TextInput::deleteBackward();
  delegate.refuseDetach = true;
  EXPECT_FALSE(field->detachWithIME());
  delegate.refuseDetach = false;
  EXPECT_TRUE(field->detachWithIME());

  EXPECT_EQ(field->getString(), "Ёжи");
  EXPECT_EQ(delegate.calls, (std::vector<std::string>{"attach", "attach", "insert Ёжик", "insert q",
                                                      "delete к", "delete к", "detach", "detach"}));

  RecordingRenderer renderer;
  field->visit(renderer, engine::Mat4(1.0f), false);
  EXPECT_EQ(renderer.quadCount(), 3u);
  delegate.drawsItself = true;
  renderer.clear();
  field->visit(renderer, engine::Mat4(1.0f), false);
  EXPECT_EQ(renderer.quadCount(), 0u);
  field->setDelegate(nullptr);
}

TEST_F(TextFieldTest, AFieldLeavingTheStageOrDestroyedLetsGoOfTheKeyboard) {
  std::vector<bool> keyboard;
  TextInput::setKeyboardHandler([&](bool open) { keyboard.push_back(open); });
  ASSERT_TRUE(field->attachWithIME());
  field->onEnter();
  field->onExit();
  EXPECT_EQ(TextInput::attachedField(), nullptr);
  ASSERT_TRUE(field->attachWithIME());
  engine::AutoreleasePool::getInstance().clear();  // the factory's reference
  field = nullptr;
  EXPECT_EQ(TextInput::attachedField(), nullptr);
  TextInput::insertText("no crash");
  EXPECT_EQ(keyboard, (std::vector<bool>{true, false, true, false}));
}

}  // namespace
