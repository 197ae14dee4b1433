// The desktop's parental gate, driven the way a person drives it: taps on the pad, typing,
// Return, Escape (the back key). Its outcomes go the same way as the phone's callback.
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/languages.h"
#include "app/localizable_string.h"
#include "app/parameters.h"
#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener_keyboard.h"
#include "engine/input/event_listener_touch_one_by_one.h"
#include "engine/input/key_input.h"
#include "engine/input/touch_input.h"
#include "engine/nodes/text_field_input.h"
#include "platform/desktop/parent_gate.h"
#include "platform/platform_bridge.h"
#include "platform_test.h"
#include "support/screen_labels.h"

namespace {

using Key = engine::EventKeyboard::KeyCode;

// The helpers are public so the table of ways below can use them.
class GateTest : public platform_test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // A fixed seed gives the same run of questions each time, which the test of a new question
    // after a wrong answer needs to be sure that the two differ.
    ParentGate::setSeed(7);
    scene = runScene();
  }

 public:
  // Looks the gate up anew on each call and gives null when none is shown. The helpers that read
  // factors or key locations use the result unchecked, so they need an open gate.
  ParentGate* gate() const { return ParentGate::getShown(); }
  std::string rightAnswer() const {
    return std::to_string(gate()->getFirstFactor() * gate()->getSecondFactor());
  }
  // A wrong answer of the same length as the right one.
  std::string wrongAnswer() const {
    // Taken from the question shown now, so it has to be worked out again after a wrong try. The
    // result differs from the product in both branches: 7 times 4 gives 29, and 81 gives 80.
    const int right = gate()->getFirstFactor() * gate()->getSecondFactor();
    return std::to_string(right == 81 ? 80 : right + 1);
  }
  void tapKey(int key) {
    // The location is copied before the touch, as the tap may close the gate and leave gate()
    // null. Both halves land on the same point, unlike a touch that slides off.
    const engine::Vec2 at = gate()->getKeyLocation(key);
    touches.began(0, at);
    touches.ended(0, at);
  }
  void tapAnswer(const std::string& digits) {
    for (char c : digits)
      tapKey(c - '0');
    tapKey(ParentGate::KEY_OK);
  }
  void typeAnswer(const std::string& digits) { engine::TextInput::insertText(digits + "\n"); }
  void pressKey(Key key) {
    engine::KeyInput::pressed(key);
    engine::KeyInput::released(key);
  }
  // Opens a gate guarding a counting action.
  void openActionGate() {
    PlatformBridge::showParentControl([this] { ++actionRuns; });
    ASSERT_NE(gate(), nullptr);
  }

  engine::Scene* scene = nullptr;
  engine::TouchInput touches;
  int actionRuns = 0;
};

TEST_F(GateTest, AsksAMultiplicationOfThreeToNineInWords) {
  openActionGate();
  for (int round = 0; round < 20; ++round) {
    const int a = gate()->getFirstFactor(), b = gate()->getSecondFactor();
    EXPECT_GE(a, 3);
    EXPECT_LE(a, 9);
    EXPECT_GE(b, 3);
    EXPECT_LE(b, 9);
    // Checked before the next wrong answer, because that one would use up the last try and close
    // the gate. With three tries the loop therefore looks at three questions, with 3, 2 and 1
    // tries left, and not at twenty.
    if (gate()->getTriesLeft() == 1) break;
    tapAnswer(wrongAnswer());
  }
  EXPECT_EQ(ParentGate::questionText(7, 4), "How much is seven times four?");
  Parameters::getInstance()->setLanguage("DE", false);
  EXPECT_EQ(ParentGate::questionText(3, 9), "Wie viel ist drei mal neun?");
  Parameters::getInstance()->setLanguage("RU", false);
  EXPECT_EQ(ParentGate::questionText(5, 6), "Сколько будет пять умножить на шесть?");
}

// How a person gets through, or fails to.
struct Way {
  const char* name;
  std::function<void(GateTest&)> act;
  bool passed;
};

void PrintTo(const Way& way, std::ostream* out) {
  *out << way.name;
}

class GateWays : public GateTest, public testing::WithParamInterface<Way> {};

// Whatever the way, the gate must close, the store be emptied and one result be traced. The first
// count is read before a frame has run, so an action run straight from the tap or key would be
// caught.
TEST_P(GateWays, EndsAsItShould) {
  openActionGate();
  GetParam().act(*this);
  EXPECT_EQ(actionRuns, 0) << "the outcome waits for the engine thread";
  frames(2);
  EXPECT_EQ(gate(), nullptr) << "the gate has closed";
  EXPECT_EQ(actionRuns, GetParam().passed ? 1 : 0);
  EXPECT_FALSE(PlatformBridge::parentControlCallback);
  std::vector<nlohmann::json> results;
  for (const nlohmann::json& r : traced("bridge"))
    if (r["op"] == "parentControlResult") results.push_back(r);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]["passed"], GetParam().passed);
}

INSTANTIATE_TEST_SUITE_P(
    People, GateWays,
    testing::Values(
        Way{"the right answer on the pad", [](GateTest& t) { t.tapAnswer(t.rightAnswer()); }, true},
        Way{"the right answer typed, with Return",
            [](GateTest& t) { t.typeAnswer(t.rightAnswer()); }, true},
        Way{"a typo erased on the pad",
            [](GateTest& t) {
              t.tapKey(9);
              // Without the erasing, the 9 would take up one of the two places: for 28 the entry
              // would be 92 and the try lost.
              t.tapKey(ParentGate::KEY_ERASE);
              t.tapAnswer(t.rightAnswer());
            },
            true},
        Way{"two wrong answers, then the right one",
            [](GateTest& t) {
              // Each call reads the question that the previous wrong try brought. Pad and keyboard
              // take turns to show that they share one count of tries, and the right answer comes
              // on the last of three.
              t.tapAnswer(t.wrongAnswer());
              t.typeAnswer(t.wrongAnswer());
              t.tapAnswer(t.rightAnswer());
            },
            true},
        Way{"three wrong answers",
            [](GateTest& t) {
              for (int i = 0; i < 3; ++i)
                t.tapAnswer(t.wrongAnswer());
            },
            false},
        Way{"the cancel button", [](GateTest& t) { t.tapKey(ParentGate::KEY_CANCEL); }, false},
        Way{"the back key (Escape)", [](GateTest& t) { t.pressKey(Key::KEY_BACK); }, false},
        Way{"the scene going away",
            [](GateTest&) {
              // No input reaches the gate here. Its end along with the scene has to count as not
              // passed, or the action would stay stored with no gate left to answer for it.
              engine::Director::getInstance()->replaceScene(engine::Scene::create());
            },
            false}));

TEST_F(GateTest, TappingAroundNeverPassesIt) {
  openActionGate();
  // A child hammering the screen: everywhere on a grid, many times, OK included.
  for (int pass = 0; pass < 3 && gate(); ++pass) {
    // Steps of 37 and 41 over the 1480 x 720 screen make 40 columns of 18 taps, 720 a pass. The
    // gate() checks end the loops once the gate is gone.
    for (float x = 5; x < 1480 && gate(); x += 37) {
      for (float y = 5; y < 720 && gate(); y += 41) {
        touches.began(0, {x, y});
        touches.ended(0, {x, y});
      }
    }
  }
  // The outcome of a tap is put off to a later frame, so without these frames the count would be 0
  // even if the gate had been passed.
  frames(2);
  EXPECT_EQ(actionRuns, 0);
}

TEST_F(GateTest, NothingBehindItHearsTouchesOrKeys) {
  int touchesBehind = 0, keysBehind = 0;
  auto* layer = engine::Layer::create();
  scene->addChild(layer);
  auto* touch = engine::EventListenerTouchOneByOne::create();
  touch->onTouchBegan = [&](engine::Touch*, engine::Event*) { return ++touchesBehind, true; };
  director->getEventDispatcher().addEventListenerWithSceneGraphPriority(touch, layer);
  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [&](Key, engine::Event*) { ++keysBehind; };
  director->getEventDispatcher().addEventListenerWithFixedPriority(keys, -1);
  openActionGate();
  touches.began(0, {10, 10});
  touches.ended(0, {10, 10});
  tapKey(3);
  pressKey(Key::KEY_BACK);  // closes the gate, and is the gate's alone
  EXPECT_EQ(touchesBehind, 0);
  EXPECT_EQ(keysBehind, 0);
  // Lets the gate go before the same touch is sent again. The count of 1 then shows that the touch
  // listener was live, so its zero above comes from the gate.
  frames(1);
  touches.began(0, {10, 10});
  touches.ended(0, {10, 10});
  EXPECT_EQ(touchesBehind, 1) << "after the gate the scene is reachable again";
}

TEST_F(GateTest, ATapThatSlidesOffAKeyDoesNotPressIt) {
  openActionGate();
  const engine::Vec2 seven = gate()->getKeyLocation(7);
  touches.began(0, seven);
  touches.ended(0, gate()->getKeyLocation(8));
  EXPECT_EQ(gate()->getAnswer(), "");
  tapKey(7);
  EXPECT_EQ(gate()->getAnswer(), "7");
}

TEST_F(GateTest, TypingTakesOnlyDigitsAndAtMostTwo) {
  openActionGate();
  engine::TextInput::insertText("a");
  engine::TextInput::insertText("4");
  engine::TextInput::insertText("-");
  // Only the 2 fits behind the 4. The 7 is dropped, but the call as a whole is not refused.
  engine::TextInput::insertText("27");
  EXPECT_EQ(gate()->getAnswer(), "42");
  engine::TextInput::deleteBackward();
  EXPECT_EQ(gate()->getAnswer(), "4");
  tapKey(ParentGate::KEY_OK);  // a one-digit answer is an answer too
  // The smallest product is 3 times 3 = 9, so the 4 is wrong and leaves 2 of 3 tries.
  EXPECT_EQ(gate()->getTriesLeft(), ParentGate::kTries - (rightAnswer() == "4" ? 0 : 1));
}

TEST_F(GateTest, OKWithNothingTypedCostsNoTry) {
  openActionGate();
  tapKey(ParentGate::KEY_OK);
  EXPECT_EQ(gate()->getTriesLeft(), ParentGate::kTries);
}

TEST_F(GateTest, AWrongAnswerBringsANewQuestionAndSaysSo) {
  openActionGate();
  std::vector<std::pair<int, int>> asked;
  asked.emplace_back(gate()->getFirstFactor(), gate()->getSecondFactor());
  tapAnswer(wrongAnswer());
  ASSERT_NE(gate(), nullptr);
  EXPECT_EQ(gate()->getTriesLeft(), 2);
  EXPECT_EQ(gate()->getAnswer(), "");
  asked.emplace_back(gate()->getFirstFactor(), gate()->getSecondFactor());
  // With seed 7 the two questions differ; a fixed question would let a child try its way in.
  EXPECT_NE(asked[0], asked[1]);
}

// A grown-up reads the question and the "try again" whole in every language: each line of a
// text that wraps ends at a blank, never inside a word or before its closing "?" (every gate
// text has blanks where it may wrap, and the engine takes a Korean or Japanese text's blanks
// first), and no text leaves the screen, runs into another or lacks a glyph.
TEST_F(GateTest, TheQuestionAndTheMessageBreakOnlyBetweenWords) {
  const engine::Size screen = director->getWinSize();
  for (const std::string& code : gameLanguages()) {
    Parameters::getInstance()->setLanguage(code, false);
    for (uint32_t seed : {1u, 2u, 3u, 7u}) {
      SCOPED_TRACE(code + " seed " + std::to_string(seed));
      ParentGate::setSeed(seed);
      openActionGate();
      tapAnswer(wrongAnswer());
      ASSERT_NE(gate(), nullptr);
      for (const testing_support::ShownLabel& shown : testing_support::shownLabels(gate())) {
        const std::vector<std::string>& lines = shown.label->getLayout().lines;
        if (lines.size() < 2) continue;
        // The lines are joined again with one blank between them and compared with the text, its
        // own line feeds turned into blanks. A break inside a word adds a blank that the text
        // lacks: "sev" and "en" would come back as "sev en".
        std::string rejoined, flat = shown.text;
        for (const std::string& line : lines)
          rejoined += (rejoined.empty() ? "" : " ") + line;
        std::replace(flat.begin(), flat.end(), '\n', ' ');
        EXPECT_EQ(rejoined, flat);
      }
      const std::vector<std::string> faults =
          testing_support::labelFaults(gate(), screen.width, screen.height);
      for (const std::string& fault : faults)
        ADD_FAILURE() << fault;
      // The gate is closed and given a frame to go, so that the next round opens its own with all
      // its tries and a question drawn from the new seed.
      gate()->cancel();
      frames(1);
    }
  }
}

TEST_F(GateTest, ASecondGateDestroysTheFirstActionUnrun) {
  auto firstAlive = std::make_shared<int>(0);
  // Watches the action's life from outside. The lambda holds a copy of the pointer and firstAlive
  // is reset once the lambda is handed over, so the watch expires only when the stored action and
  // any copies of it are gone.
  std::weak_ptr<int> watch = firstAlive;
  int firstRuns = 0, secondRuns = 0;
  PlatformBridge::showParentControl([&firstRuns, keep = firstAlive] { ++firstRuns; });
  firstAlive.reset();
  ParentGate* first = gate();
  PlatformBridge::showParentControl([&secondRuns] { ++secondRuns; });
  EXPECT_TRUE(watch.expired()) << "the first action was destroyed";
  ASSERT_NE(gate(), nullptr);
  EXPECT_NE(gate(), first);
  tapAnswer(rightAnswer());
  frames(2);
  EXPECT_EQ(firstRuns, 0);
  EXPECT_EQ(secondRuns, 1);
}

TEST_F(GateTest, AnAnswerOnItsWayNeverRunsTheActionOfALaterGate) {
  int firstRuns = 0, secondRuns = 0;
  PlatformBridge::showParentControl([&firstRuns] { ++firstRuns; });
  tapAnswer(rightAnswer());  // passed; the outcome waits for the next frame
  // In the same frame, before it arrives, another gate is asked for.
  PlatformBridge::showParentControl([&secondRuns] { ++secondRuns; });
  // The first gate's "passed" arrives during these frames, when the store already holds the second
  // action. Applied to whatever is stored, it would run an action whose own gate is still waiting
  // for an answer.
  frames(2);
  EXPECT_EQ(firstRuns, 0) << "replaced before it could run";
  EXPECT_EQ(secondRuns, 0) << "its own gate has not been answered";
  ASSERT_NE(gate(), nullptr);
  ASSERT_TRUE(PlatformBridge::parentControlCallback);
  tapAnswer(rightAnswer());
  frames(2);
  EXPECT_EQ(secondRuns, 1);
}

TEST_F(GateTest, AnAddressGateWithNoAddressNeverAnswersForAStoredAction) {
  PlatformBridge::showParentControl([this] { ++actionRuns; });
  // Cancelling first empties the store, so the action set by hand below is there without any gate
  // of its own and only a mistaken outcome could run it.
  tapKey(ParentGate::KEY_CANCEL);
  frames(2);
  // A companion set without a link asks for a gate with an empty address.
  PlatformBridge::parentControlCallback = [this] { ++actionRuns; };
  PlatformBridge::showParentControl(std::string());
  ASSERT_NE(gate(), nullptr);
  tapAnswer(rightAnswer());
  frames(2);
  EXPECT_EQ(actionRuns, 0);
  EXPECT_TRUE(PlatformBridge::parentControlCallback) << "the store is left alone";
  EXPECT_TRUE(urls.getOpenedUrls().empty());
}

TEST_F(GateTest, AnAddressGateOpensItsAddressOnlyWhenPassed) {
  // Stored beforehand so that the test notices if an address gate runs or clears it. Both the
  // cancelled and the passed gate must leave it waiting.
  PlatformBridge::parentControlCallback = [this] { ++actionRuns; };
  PlatformBridge::showParentControl(std::string("https://glebnik.com/clay-kit"));
  ASSERT_NE(gate(), nullptr);
  tapKey(ParentGate::KEY_CANCEL);
  frames(2);
  EXPECT_TRUE(urls.getOpenedUrls().empty());
  EXPECT_TRUE(PlatformBridge::parentControlCallback) << "the url form leaves the store alone";

  PlatformBridge::showParentControl(std::string("https://glebnik.com/clay-kit"));
  tapAnswer(rightAnswer());
  frames(2);
  EXPECT_EQ(urls.getOpenedUrls(), std::vector<std::string>{"https://glebnik.com/clay-kit"});
  EXPECT_EQ(actionRuns, 0);
  EXPECT_TRUE(PlatformBridge::parentControlCallback);
}

// An address the URL opener would refuse never gets a gate in front of it.
TEST_F(GateTest, ARefusedAddressShowsNoGate) {
  ::testing::internal::CaptureStderr();
  PlatformBridge::showParentControl(std::string("javascript:alert(document.cookie)"));
  const std::string err = ::testing::internal::GetCapturedStderr();
  frames(2);
  EXPECT_EQ(gate(), nullptr);
  EXPECT_TRUE(urls.getOpenedUrls().empty());
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

using NoScene = platform_test::PlatformTest;

TEST_F(NoScene, AGateWithNoScreenToShowOnIsNotPassedAndSaysSo) {
  // This fixture does not call runScene as GateTest does. If a scene were running after all, the
  // gate could show and the test would prove nothing about its absence.
  ASSERT_EQ(director->getRunningScene(), nullptr);
  int actionRuns = 0;
  testing::internal::CaptureStderr();
  PlatformBridge::showParentControl([&] { ++actionRuns; });
  frames(1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "platform: The parental gate has no screen to show on; not passed\n");
  EXPECT_EQ(actionRuns, 0);
  EXPECT_FALSE(PlatformBridge::parentControlCallback);
}

}  // namespace
