// ParentGate: the desktop's parental gate, laid over the running scene. A grown-up is asked a
// multiplication of two numbers from 3 to 9, written out in words in the current language,
// and answers on a number pad (mouse or touch) or with the keyboard (digits, Backspace,
// Return; Escape cancels). Three wrong answers, the cancel button or the back key close it
// as not passed; every wrong answer brings a new question. While it is shown it takes every
// touch and key, so nothing behind it can be reached by tapping around.
//
// Outcome: a gate for an address opens that address in the browser if passed and never
// touches the stored action; a gate for the stored action reports through
// PlatformBridge::onParentControlResult, the same way as the phone's Java side. Showing a new
// gate closes the one on screen without an outcome; a gate whose scene goes away before it
// is answered counts as not passed.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/layer.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/text_field.h"

namespace engine {
class DrawNode;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Label;
class Touch;
}  // namespace engine

class ParentGate : public engine::Layer, public engine::TextFieldDelegate {
 public:
  static constexpr int kTries = 3;
  static constexpr int kLowestFactor = 3;
  static constexpr int kHighestFactor = 9;
  // The pad's keys: the digits are 0 to 9.
  enum Key { KEY_ERASE = 10, KEY_OK, KEY_CANCEL, KEY_COUNT };

  // Shows a gate over the running scene; url "" right after a new action was stored guards
  // that action, any other url is the address form (an empty address then opens nothing).
  // False (with one diagnostic line, and a not-passed outcome) when there is no scene.
  static bool show(const std::string& url);
  // The gate on screen, or null.
  static ParentGate* getShown();
  // Questions come from a generator seeded at random, or with this seed (reproducible runs).
  static void setSeed(uint32_t seed);
  // "How much is seven times four?" in the current language.
  static std::string questionText(int first, int second);

  int getFirstFactor() const { return first; }
  int getSecondFactor() const { return second; }
  const std::string& getAnswer() const;
  int getTriesLeft() const { return triesLeft; }
  const std::string& getUrl() const { return url; }
  // Where a key's centre is on the screen (scripts and tests tap there).
  engine::Vec2 getKeyLocation(int key) const;

  // What the keys do.
  void pressDigit(int digit);
  void erase();
  void submit();
  void cancel();

  void onEnter() override;
  void onExit() override;

  // TextFieldDelegate: only digits go in; Return submits instead of closing the keyboard.
  bool onTextFieldInsertText(engine::TextField* sender, const std::string& text) override;
  bool onTextFieldDetachWithIME(engine::TextField* sender) override;

 private:
  enum class Outcome { Passed, NotPassed, Silent };
  static constexpr size_t kMaxDigits = 2;  // 9 to 81

  ParentGate() = default;
  bool initWithRequest(const std::string& url, bool forAction);
  void setupGUI();
  void addListeners();
  void newQuestion();
  void finish(Outcome outcome);
  void report(bool passed) const;
  int keyAt(const engine::Vec2& location) const;
  void setPressed(int key);
  void click();

  std::string url;
  bool guardsAction = false;  // else it guards url (which may be empty: then nothing at all)
  uint64_t request = 0;       // the stored action's request this gate guards
  int first = kLowestFactor;
  int second = kLowestFactor;
  int triesLeft = kTries;
  bool finished = false;
  bool closingKeyboard = false;  // lets the answer field give up the keyboard
  int pressedKey = -1;
  float unit = 1;  // screen points of one layout unit
  engine::Node* panel = nullptr;
  engine::Label* question = nullptr;
  engine::Label* message = nullptr;
  engine::TextField* answer = nullptr;
  engine::Node* keys[KEY_COUNT] = {};
  engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
  engine::RefPtr<engine::EventListenerKeyboard> keyListener;
};
