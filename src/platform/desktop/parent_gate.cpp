/*
 * Builds the multiplication question that stands between the player and an address or a stored
 * action, and turns the answer into one outcome. show() decides what is guarded and closes an
 * older gate, then initWithRequest() lays out the panel and asks the first question. Taps and
 * keyboard keys meet in the same four methods: pressDigit, erase, submit and cancel. An answered,
 * cancelled or replaced gate ends in finish(), a gate whose scene leaves first ends in onExit(),
 * and the finished flag lets only one of them report. The shown gate, the last action request and
 * the question generator are shared by all gates in the process.
 */
#include "platform/desktop/parent_gate.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string_view>
#include <vector>

#include "app/fonts.h"
#include "app/localizable_string.h"
#include "app/parameters.h"
#include "audio/audio_constructor.h"
#include "engine/actions/instant_actions.h"
#include "engine/core/director.h"
#include "engine/core/layer_color.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_keyboard.h"
#include "engine/input/event_listener_keyboard.h"
#include "engine/input/event_listener_touch_one_by_one.h"
#include "engine/input/touch.h"
#include "engine/nodes/draw_node.h"
#include "engine/nodes/label.h"
#include "engine/services/url_opener.h"
#include "engine/trace/trace.h"
#include "modelling/text_contrast.h"
#include "platform/platform_bridge.h"

namespace {

// Above every scene's own layers, and first in line for touches and keys.
constexpr int kGateZOrder = 100000;
constexpr int kListenerPriority = -100000;
// Questions in reproducible (fixed-step) runs start from this seed.
constexpr uint32_t kReproducibleSeed = 20261224;

// The interface palette.
const engine::Color4F kInk{0x2E / 255.f, 0x3A / 255.f, 0x59 / 255.f, 1};
const engine::Color4F kShadow{0x2E / 255.f, 0x3A / 255.f, 0x59 / 255.f, 0.22f};
const engine::Color4F kWhite{1, 1, 1, 1};
// The keys' white digits and "OK" read on their faces at 3:1 or more: the teal of the wide
// buttons, and the interface's green in its darker shade (the bright ones are about 2:1).
const engine::Color4F kTeal{0x17 / 255.f, 0x8C / 255.f, 0x88 / 255.f, 1};
// The shades are computed at start-up in the order they are written here, so each must stay above
// the colour built from it.
const engine::Color3B kGreenShade = text_contrast::readableOnWhite({0x3C, 0xC2, 0x5A});
const engine::Color4F kGreen{kGreenShade.r / 255.f, kGreenShade.g / 255.f, kGreenShade.b / 255.f,
                             1};
const engine::Color4F kSlate{0x7C / 255.f, 0x90 / 255.f, 0x9A / 255.f, 1};
const engine::Color4F kSlateLight{0xDE / 255.f, 0xE4 / 255.f, 0xE7 / 255.f, 1};
const engine::Color4B kInkText{0x2E, 0x3A, 0x59, 255};
const engine::Color4B kGreyText{124, 144, 154, 255};
// A soft red in the shade that reads on the white panel (the pure one is about 2.5:1).
const engine::Color3B kErrorShade = text_contrast::readableOnWhite({255, 126, 117});
const engine::Color4B kErrorText{kErrorShade.r, kErrorShade.g, kErrorShade.b, 255};

// Layout units: the panel is 2300 x 1300, scaled to fit the screen.
constexpr float kPanelWidth = 2300;
constexpr float kPanelHeight = 1300;
// The width the question and the message wrap at, left of the pad.
constexpr float kTextWidth = 1150;
constexpr float kKeySize = 220;
constexpr float kKeyGap = 40;
// Three keys and two gaps take 3 * 220 + 2 * 40 = 740 units, so the pad runs from 1420 to 2160 of
// the panel's 2300. The text column starts at 110 and ends at 1260, which leaves 160 units before
// the first key.
constexpr float kPadLeft = 1420;
// The top edge of the first row, with y counted upwards: four rows and three gaps take 1000 units,
// so the pad ends at 170.
constexpr float kPadTop = 1170;

// Refers to the gate without owning it. finish() and onExit() clear it, each only if it still
// points at the gate that is closing.
ParentGate* shownGate = nullptr;
// The action request the last action gate was shown for. The action form stores a new action
// (a new request) before asking for a gate with no address; the address form with an empty
// address asks the same without one, and must not answer for an action stored earlier.
uint64_t lastActionRequest = 0;
bool seeded = false;
std::mt19937 generator;

// Seeds on first use and then keeps one running sequence, so successive gates go on drawing from
// it instead of starting again.
std::mt19937& questions() {
  if (!seeded) {
    const bool reproducible = engine::Director::getInstance()->isFixedStep();
    generator.seed(reproducible ? kReproducibleSeed : std::random_device{}());
    seeded = true;
  }
  return generator;
}

void diagnostic(std::string_view line) {
  engine::Log::diagnostic("platform", line);
}

// Takes the fields by value because it adds its own "op" and "step" to them.
void traceGate(const std::string& step, nlohmann::json fields = nlohmann::json::object()) {
  fields["op"] = "parentGate";
  fields["step"] = step;
  engine::Trace::getInstance().write("bridge", fields);
}

// The search resumes after the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty: an empty text is found at every position and the loop
// would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A rounded rectangle from (x, y) of w x h, as a convex polygon.
std::vector<engine::Vec2> roundedRect(float x, float y, float w, float h, float radius) {
  // Without this limit the corner arcs of a small or thin shape would cross and the polygon would
  // no longer be convex.
  radius = std::min(radius, std::min(w, h) / 2);
  const engine::Vec2 corners[4] = {{x + w - radius, y + h - radius},
                                   {x + radius, y + h - radius},
                                   {x + radius, y + radius},
                                   {x + w - radius, y + radius}};
  constexpr int kSteps = 8;
  std::vector<engine::Vec2> points;
  // The corners go counterclockwise from the top right, each with a quarter turn of 9 points, 36
  // in all. The last point of one arc and the first of the next form a straight side. For example
  // corner 1, step 4 gives 135 degrees, the middle of the top left arc.
  for (int corner = 0; corner < 4; ++corner) {
    for (int step = 0; step <= kSteps; ++step) {
      const float angle = static_cast<float>(M_PI / 2 * (corner + step / float(kSteps)));
      points.push_back({corners[corner].x + radius * std::cos(angle),
                        corners[corner].y + radius * std::sin(angle)});
    }
  }
  return points;
}

// A face with its drop shadow and ink outline, the way every interface shape is drawn.
// outline is the ink line's full width; the shadow drops by 5 % of the height (at most 30).
void drawFace(engine::DrawNode* node, float w, float h, float radius, const engine::Color4F& fill,
              float outline) {
  // A key 220 high drops its shadow by 11 units; the panel, 1300 high, would get 65 and is held at
  // 30.
  const float drop = std::min(30.0f, 0.05f * h);
  node->drawPolygon(roundedRect(0, -drop, w, h, radius), kShadow, 0, kShadow);
  node->drawPolygon(roundedRect(0, 0, w, h, radius), fill, outline / 2, kInk);
}

// The erase key's pictogram: a tag pointing left with a cross in it, white on an ink line.
void drawEraseSign(engine::DrawNode* node) {
  const engine::Vec2 tag[5] = {{48, 110}, {92, 156}, {172, 156}, {172, 64}, {92, 64}};
  const engine::Vec2 cross[4] = {{112, 88}, {150, 132}, {112, 132}, {150, 88}};
  // The whole sign is drawn in ink first and then in white with a radius 4 units smaller, which
  // leaves an ink rim. Finishing one segment in both colours before the next would let ink cover
  // white where they meet.
  for (const engine::Color4F& colour : {kInk, kWhite}) {
    const float radius = colour == kInk ? 13.0f : 9.0f;
    for (int i = 0; i < 5; ++i)
      node->drawSegment(tag[i], tag[(i + 1) % 5], radius, colour);
    node->drawSegment(cross[0], cross[1], radius, colour);
    node->drawSegment(cross[2], cross[3], radius, colour);
  }
}

// May return null when the label can't be made; the callers check for that before they use it.
engine::Label* makeLabel(const std::string& text, const std::string& font, float size,
                         const engine::Color4B& colour) {
  engine::Label* label = engine::Label::createWithTTF(text, font, size);
  if (label) label->setTextColor(colour);
  return label;
}

// Sets a text that wraps at `width` (the engine breaks it where the language allows).
void setWrapping(engine::Label* label, const std::string& text, float width) {
  if (!label) return;
  label->setDimensions(width, 0);
  label->setString(text);
}

}  // namespace

bool ParentGate::show(const std::string& url) {
  const uint64_t current = PlatformBridge::getParentControlRequest();
  // An empty address means the stored action only if its request differs from the last one
  // handled. With 4 handled and 5 stored, show("") guards request 5; a second show("") finds 5
  // already handled and guards nothing.
  const bool forAction = url.empty() && current != lastActionRequest;
  // Recorded before the scene is looked up, so a request refused for want of a scene counts as
  // handled too.
  if (forAction) lastActionRequest = current;
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene) {
    diagnostic("The parental gate has no screen to show on; not passed");
    traceGate("noScene");
    if (forAction) PlatformBridge::onParentControlResult(false, current);
    return false;
  }
  // Done before the new gate is made: finish() clears shownGate, and the pointer is set again only
  // once the new gate is in the scene. If the new gate fails to initialise, no gate is recorded as
  // shown.
  if (shownGate) shownGate->finish(Outcome::Silent);
  auto* gate = new ParentGate();
  if (!engine::autoreleaseIf(gate, gate->initWithRequest(url, forAction))) return false;
  scene->addChild(gate, kGateZOrder);
  shownGate = gate;
  return true;
}

ParentGate* ParentGate::getShown() {
  return shownGate;
}

// Marks the generator as seeded, otherwise the first question would seed it again and discard this
// value. Calling it later restarts the sequence from the seed.
void ParentGate::setSeed(uint32_t seed) {
  generator.seed(seed);
  seeded = true;
}

// Each number is looked up as its own string, 7 as PARENT_GATE_7, so the string table needs one
// for each factor from kLowestFactor to kHighestFactor. The question itself carries the marks {a}
// and {b}, in whatever order the language wants.
std::string ParentGate::questionText(int a, int b) {
  auto word = [](int n) { return LocalizableString::get("PARENT_GATE_" + std::to_string(n)); };
  std::string text = LocalizableString::get("PARENT_GATE_QUESTION");
  return replaceAll(replaceAll(text, "{a}", word(a)), "{b}", word(b));
}

bool ParentGate::initWithRequest(const std::string& gateUrl, bool forAction) {
  if (!Layer::init()) return false;
  url = gateUrl;
  guardsAction = forAction;
  // Kept for the gate's whole life, so report() names this request even if another action is
  // stored while the gate is open.
  request = PlatformBridge::getParentControlRequest();
  const Parameters* parameters = Parameters::getInstance();
  const float width = static_cast<float>(parameters->visibleWidth);
  const float height = static_cast<float>(parameters->visibleHeight);
  // The tightest of three limits wins. With a layoutScale of 1 on a 1920 x 1080 view the width
  // allows 0.785 and the height 0.748, so the panel is drawn at about 1720 x 972.
  unit = std::min(
      {parameters->layoutScale, 0.94f * width / kPanelWidth, 0.9f * height / kPanelHeight});
  // Must come before newQuestion(), which writes into the labels and the field made here and
  // silently skips those that are null.
  setupGUI();
  newQuestion();
  return true;
}

// Only the dark veil and the panel's own position are in screen units. The rest is placed inside
// the panel in layout units and scaled with it.
void ParentGate::setupGUI() {
  const Parameters* parameters = Parameters::getInstance();
  const float width = static_cast<float>(parameters->visibleWidth);
  const float height = static_cast<float>(parameters->visibleHeight);
  const float g = unit;

  addChild(engine::LayerColor::create({0x2E, 0x3A, 0x59, 170}, width, height));

  panel = engine::Node::create();
  panel->setContentSize({kPanelWidth, kPanelHeight});
  panel->setScale(g);
  panel->setAnchorPoint({0.5f, 0.5f});
  panel->setPosition(width / 2, height / 2);
  addChild(panel);
  auto* face = engine::DrawNode::create();
  drawFace(face, kPanelWidth, kPanelHeight, 60, kWhite, 16);
  panel->addChild(face);

  // Skips a node that could not be created, so a missing label costs its text but not the gate.
  auto place = [this](engine::Node* node, float x, float y) {
    if (!node) return;
    node->setPosition(x, y);
    panel->addChild(node);
  };
  engine::Label* title =
      makeLabel(LocalizableString::get("PARENT_GATE_TITLE"), MENU_FONT, 90, kGreyText);
  if (title) title->setAnchorPoint({0, 0.5f});
  place(title, 110, 1160);

  // Starts empty and is filled by newQuestion(). Anchored at its left middle, it grows equally up
  // and down around y 880 when the text wraps.
  question = makeLabel("", APP_FONT, 104, kInkText);
  if (question) {
    question->setDimensions(kTextWidth, 0);
    question->setAnchorPoint({0, 0.5f});
  }
  place(question, 110, 880);

  auto* box = engine::DrawNode::create();
  drawFace(box, 560, 200, 40, kSlateLight, 10);
  place(box, 110, 480);
  answer =
      engine::TextField::create("?", {560, 200}, engine::TextHAlignment::CENTER, MENU_FONT, 150);
  if (answer) {
    answer->setVerticalAlignment(engine::TextVAlignment::CENTER);
    answer->setTextColor(kInkText);
    answer->setPlaceholderColor(kGreyText);
    answer->setMaxLength(kMaxDigits);
    answer->setDelegate(this);
    // The box is drawn from its own origin, so the field needs its anchor at the bottom left to
    // cover the same 560 x 200 area.
    answer->setAnchorPoint({0, 0});
  }
  place(answer, 110, 480);

  message = makeLabel("", APP_FONT, 76, kErrorText);
  if (message) {
    message->setDimensions(kTextWidth, 0);
    message->setAnchorPoint({0, 0.5f});
  }
  place(message, 110, 300);

  // The pad: 1 2 3 / 4 5 6 / 7 8 9 / erase 0 OK, as on a phone.
  const int layout[4][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {KEY_ERASE, 0, KEY_OK}};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) {
      const int key = layout[row][column];
      auto* node = engine::Node::create();
      node->setContentSize({kKeySize, kKeySize});
      node->setAnchorPoint({0.5f, 0.5f});
      auto* shape = engine::DrawNode::create();
      const engine::Color4F& fill = key == KEY_OK ? kGreen : key == KEY_ERASE ? kSlate : kTeal;
      drawFace(shape, kKeySize, kKeySize, 36, fill, 0.06f * kKeySize);
      node->addChild(shape);
      if (key == KEY_ERASE) drawEraseSign(shape);
      // KEY_OK is 11 and is tested first; the digits name themselves and the erase key gets no
      // text, as its sign is already drawn.
      std::string text = key == KEY_OK ? LocalizableString::get("OK")
                         : key <= 9    ? std::to_string(key)
                                       : "";
      engine::Label* label =
          makeLabel(text, MENU_FONT, key == KEY_OK ? 90 : 120, engine::Color4B{255, 255, 255, 255});
      if (label && !text.empty()) {
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition(kKeySize / 2, kKeySize / 2);
        node->addChild(label);
      }
      // The position is the key's centre. Key 5 is in row 1, column 1: x = 1420 + 260 + 110 = 1790
      // and y = 1170 - 260 - 110 = 800.
      place(node, kPadLeft + column * (kKeySize + kKeyGap) + kKeySize / 2,
            kPadTop - row * (kKeySize + kKeyGap) - kKeySize / 2);
      // Stored under the key's own value, not its place on the pad; keyAt() and getKeyLocation()
      // rely on that.
      keys[key] = node;
    }
  }

  // Cancel: a slate disc with a white cross at the panel's top right corner.
  auto* cancelNode = engine::Node::create();
  cancelNode->setContentSize({170, 170});
  cancelNode->setAnchorPoint({0.5f, 0.5f});
  auto* disc = engine::DrawNode::create();
  disc->drawDot({85, 80}, 80, kShadow);
  disc->drawDot({85, 85}, 80, kInk);
  disc->drawDot({85, 85}, 72, kSlate);
  disc->drawSegment({55, 55}, {115, 115}, 14, kWhite);
  disc->drawSegment({55, 115}, {115, 55}, 14, kWhite);
  cancelNode->addChild(disc);
  // The node reaches 45 units past the panel's corner. Its lower left corner is at (2175, 1175),
  // just clear of key 3, which ends at (2160, 1170), so the two areas don't overlap.
  place(cancelNode, kPanelWidth - 40, kPanelHeight - 40);
  keys[KEY_CANCEL] = cancelNode;
}

// The listeners are registered by priority rather than for this node, and their callbacks hold
// `this`, so onExit() has to remove them.
void ParentGate::addListeners() {
  engine::EventDispatcher& events = engine::Director::getInstance()->getEventDispatcher();
  touchListener = engine::EventListenerTouchOneByOne::create();
  touchListener->setSwallowTouches(true);
  // Every touch is taken, on the pad or not: nothing behind the gate can be reached.
  touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
    // A closed gate still claims the touch, so it doesn't fall through to the scene.
    if (finished) return true;
    setPressed(keyAt(touch->getLocation()));
    if (pressedKey >= 0) click();
    return true;
  };
  touchListener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
    // Copied first, because setPressed(-1) clears pressedKey. The release also brings the key back
    // to full size before keyAt() measures it; at 0.92 a tap close to the edge would miss its own
    // key.
    const int key = pressedKey;
    setPressed(-1);
    // A key acts only if the finger is lifted on the key it went down on, so sliding off takes the
    // press back.
    if (finished || key < 0 || keyAt(touch->getLocation()) != key) return;
    if (key <= 9)
      pressDigit(key);
    else if (key == KEY_ERASE)
      erase();
    else if (key == KEY_OK)
      submit();
    else
      cancel();
  };
  touchListener->onTouchCancelled = [this](engine::Touch*, engine::Event*) { setPressed(-1); };
  events.addEventListenerWithFixedPriority(touchListener, kListenerPriority);

  keyListener = engine::EventListenerKeyboard::create();
  // Presses are only withheld from the game; the gate acts on the release.
  keyListener->onKeyPressed = [](engine::EventKeyboard::KeyCode, engine::Event* event) {
    event->stopPropagation();
  };
  keyListener->onKeyReleased = [this](engine::EventKeyboard::KeyCode code, engine::Event* event) {
    event->stopPropagation();
    using Code = engine::EventKeyboard::KeyCode;
    if (finished) return;
    if (code == Code::KEY_BACK || code == Code::KEY_ESCAPE)
      cancel();
    else if (code >= Code::KEY_0 && code <= Code::KEY_9)
      pressDigit(static_cast<int>(code) - static_cast<int>(Code::KEY_0));
    else if (code == Code::KEY_BACKSPACE)
      erase();
    else if (code == Code::KEY_ENTER)
      submit();
  };
  events.addEventListenerWithFixedPriority(keyListener, kListenerPriority);
}

void ParentGate::onEnter() {
  Layer::onEnter();
  // onExit() clears the listeners, so a gate that enters a scene again registers them anew, and
  // never twice.
  if (!touchListener) addListeners();
  if (answer) answer->attachWithIME();
  traceGate("shown", {{"url", url}, {"action", guardsAction}});
}

void ParentGate::onExit() {
  // A gate whose scene goes away unanswered was not passed.
  if (!finished) {
    // Set before report(), so that whatever the report sets off finds the gate closed and can't
    // answer it a second time.
    finished = true;
    report(false);
    traceGate("closed", {{"passed", false}, {"reason", "scene left"}});
  }
  // A newer gate may already be recorded here, and its pointer must stay.
  if (shownGate == this) shownGate = nullptr;
  engine::EventDispatcher& events = engine::Director::getInstance()->getEventDispatcher();
  if (touchListener) events.removeEventListener(touchListener);
  if (keyListener) events.removeEventListener(keyListener);
  touchListener = nullptr;
  keyListener = nullptr;
  closingKeyboard = true;
  Layer::onExit();
}

// Both ends of the range can be drawn, so products run from 9 to 81, and the same question may
// come twice. The message is left alone: after a wrong answer it stays until the next digit.
void ParentGate::newQuestion() {
  std::uniform_int_distribution<int> factor(kLowestFactor, kHighestFactor);
  first = factor(questions());
  second = factor(questions());
  setWrapping(question, questionText(first, second), kTextWidth);
  if (answer) answer->setString("");
}

// Returns a reference, so a gate without a field needs an empty string that outlives the call.
// submit() then treats it as no answer.
const std::string& ParentGate::getAnswer() const {
  static const std::string none;
  return answer ? answer->getString() : none;
}

// Gives the origin for a number that is no key or a key that was not built.
engine::Vec2 ParentGate::getKeyLocation(int key) const {
  if (key < 0 || key >= KEY_COUNT || !keys[key]) return {};
  const engine::Size size = keys[key]->getContentSize();
  return keys[key]->convertToWorldSpace({size.width / 2, size.height / 2});
}

// The point is converted into each key's own space, so the panel's scale and a pressed key's
// smaller size both count. The area is the node's whole rectangle, edges included, also for the
// round cancel key. Returns -1 beside the keys.
int ParentGate::keyAt(const engine::Vec2& location) const {
  for (int key = 0; key < KEY_COUNT; ++key) {
    if (!keys[key]) continue;
    const engine::Vec2 local = keys[key]->convertToNodeSpace(location);
    const engine::Size size = keys[key]->getContentSize();
    if (local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height) return key;
  }
  return -1;
}

// The old key is restored before the new one shrinks, so at most one key looks pressed; -1 only
// releases.
void ParentGate::setPressed(int key) {
  if (pressedKey >= 0 && keys[pressedKey]) keys[pressedKey]->setScale(1.0f);
  pressedKey = key;
  if (pressedKey >= 0 && keys[pressedKey]) keys[pressedKey]->setScale(0.92f);
}

void ParentGate::click() {
  runAction(AudioConstructor::getAudioAction("T1", "SOUND_DESIGN", false, 0, false, 0));
}

void ParentGate::pressDigit(int digit) {
  if (finished || !answer || digit < 0 || digit > 9) return;
  // Further digits are ignored rather than shifted in: with "56" entered, pressing 3 leaves "56".
  if (answer->getString().size() >= kMaxDigits) return;
  answer->setString(answer->getString() + static_cast<char>('0' + digit));
  if (message) message->setString("");
}

void ParentGate::erase() {
  if (finished || !answer || answer->getString().empty()) return;
  std::string text = answer->getString();
  // Removes one byte, which is a whole character because the answer holds only digits.
  text.pop_back();
  answer->setString(text);
}

// An empty answer costs no try. The comparison is between texts: seven times four needs exactly
// "28", and three times three needs "9", not "09".
void ParentGate::submit() {
  if (finished || getAnswer().empty()) return;
  const bool right = getAnswer() == std::to_string(first * second);
  if (right) {
    traceGate("answered", {{"right", true}});
    finish(Outcome::Passed);
    return;
  }
  // Goes from 3 to 2 to 1 with a new question each time; the third wrong answer reaches 0 and
  // closes the gate.
  --triesLeft;
  traceGate("answered", {{"right", false}, {"triesLeft", triesLeft}});
  if (triesLeft <= 0) {
    finish(Outcome::NotPassed);
    return;
  }
  setWrapping(message, LocalizableString::get("PARENT_GATE_WRONG"), kTextWidth);
  newQuestion();
}

void ParentGate::cancel() {
  if (finished) return;
  traceGate("cancelled");
  finish(Outcome::NotPassed);
}

// The order matters if the report leads to a new gate: this one is already finished, so show()
// can't close it again, and the check of shownGate below leaves the new gate's pointer in place.
void ParentGate::finish(Outcome outcome) {
  if (finished) return;
  finished = true;
  if (outcome != Outcome::Silent) report(outcome == Outcome::Passed);
  traceGate("closed", {{"passed", outcome == Outcome::Passed},
                       {"reason", outcome == Outcome::Silent ? "replaced" : "answered"}});
  if (shownGate == this) shownGate = nullptr;
  // Set before the field lets go of the keyboard, so onTextFieldDetachWithIME() agrees at once
  // instead of taking it for Return.
  closingKeyboard = true;
  if (answer) answer->detachWithIME();
  removeFromParent();
}

// A stored action hears both outcomes, since its asker waits for an answer by request number. An
// address has nobody to tell, so a failed gate simply opens nothing.
void ParentGate::report(bool passed) const {
  if (guardsAction) {
    PlatformBridge::onParentControlResult(passed, request);
    return;
  }
  if (passed && !url.empty()) engine::UrlOpener::getInstance().open(url);
}

// Returning true refuses the text. It is taken or refused as a whole: "4a" is dropped, not trimmed
// to "4".
bool ParentGate::onTextFieldInsertText(engine::TextField*, const std::string& text) {
  if (finished) return true;
  const bool digits =
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits && message) message->setString("");
  return !digits;
}

bool ParentGate::onTextFieldDetachWithIME(engine::TextField*) {
  if (closingKeyboard) return false;
  // Return on the keyboard: the answer is given, and the field keeps the keyboard.
  submit();
  // True keeps the keyboard for another try after a wrong or empty answer; once the gate has
  // closed, the field may give it up.
  return !finished;
}
