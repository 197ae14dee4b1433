// The modelling scene's input: hold-to-fast-forward, what a release on or off each button does,
// the remote-control codes and the back key.
#include <gtest/gtest.h>

#include "app/parameters.h"
#include "engine/input/event_keyboard.h"
#include "engine/input/key_input.h"
#include "game/modelling/modelling_fixture.h"
#include "lesson/current_animal_config.h"
#include "modelling/touch_target.h"

namespace modelling_test {
namespace {

using InputTest = ModellingTest;

// Checks the ramp of a held next button: speed 1 for the first second, then 2 more at once and
// again every 0.2 s until 23 at 3 s, where it stays. At 1.4 s three rises have happened, so 1 + 3
// * 2 = 7.
TEST_F(InputTest, HoldingNextClimbsFromThreeAtOneSecondToTwentyThreeAtThree) {
  // The long steps keep the index steady while the speed climbs. From 1 s to 6 s the ramp plays
  // about 24 + 3 * 23 = 93 seconds of the second step, just short of its 100, so it is still
  // running at the last mark.
  openLesson({{"BODY", true, 0.5f}, {"BODY", true, 100.0f}, {"BODY", true, 100.0f}});
  finishStep();
  press(nextPoint());
  struct Mark {
    double at;  // seconds since the finger went down
    float boost;
  };
  // Most marks sit just before or just after a rise, so a rise that comes a few frames early or
  // late fails.
  const Mark marks[] = {{0.5, 1.0f},  {0.99, 1.0f},  {1.01, 3.0f},  {1.19, 3.0f},  {1.21, 5.0f},
                        {1.41, 7.0f}, {2.01, 13.0f}, {2.99, 21.0f}, {3.01, 23.0f}, {6.0, 23.0f}};
  int done = 0;
  for (const Mark& mark : marks) {
    // Rounds to the nearest frame at 60 a second: 0.99 s gives frame 59 and 1.01 s gives frame 61,
    // one on either side of the rise at frame 60.
    const int frame = static_cast<int>(mark.at * 60 + 0.5);
    // The marks count from the press, so the loop runs just the frames since the previous mark.
    // The table must therefore stay in rising order of time.
    frames(frame - done);
    done = frame;
    EXPECT_FLOAT_EQ(clay->getBoost(), mark.boost) << "at " << mark.at << " s";
    EXPECT_FLOAT_EQ(Parameters::getInstance()->boost, mark.boost) << "at " << mark.at << " s";
    // The first two marks are taken after step 0 has ended, so the action must still be reachable
    // then. The assertion stops the test before a null action is used.
    ASSERT_NE(clay->getStepAction(), nullptr);
    EXPECT_FLOAT_EQ(clay->getStepAction()->getSpeed(), mark.boost) << "at " << mark.at << " s";
  }
  EXPECT_TRUE(clay->isAutoAdvance());
  EXPECT_EQ(clay->getPlayer().currentIndex, 1) << "the held press started the next step at 1 s";
  // Lifting the finger both ends the fast-forward and counts as a release on next, which is why
  // the index moves from 1 to 2 as the speed drops to 1.
  release(nextPoint());
  EXPECT_FLOAT_EQ(clay->getBoost(), 1.0f);
  EXPECT_FLOAT_EQ(Parameters::getInstance()->boost, 1.0f);
  EXPECT_FALSE(clay->isAutoAdvance());
  EXPECT_EQ(clay->getPlayer().currentIndex, 2) << "lifting on next advances one more step";
}

TEST_F(InputTest, FastForwardStartsEachStepAsTheLastEnds) {
  // Three steps of 10 s need 30 s of play. The ramp covers 1 s in the first second, 24 s in the
  // next two and 23 s in each second after that, so the lesson ends about 3.2 s into the hold.
  openLesson({{"BODY", true, 10.0f}, {"BODY", true, 10.0f}, {"BODY", true, 10.0f}});
  press(nextPoint());
  runFor(1.0);
  EXPECT_EQ(clay->getPlayer().currentIndex, 0) << "a playing step is sped up, not skipped";
  runFor(4.0);
  EXPECT_EQ(clay->getPlayer().currentIndex, 2);
  EXPECT_EQ(finalScenesPushed(), 1) << "and after the last one the final scene comes";
  EXPECT_FALSE(clay->isAutoAdvance());
}

TEST_F(InputTest, AFastForwardHeldToTheEndLeavesNormalSpeedBehind) {
  // These 20 s of play are used up about 2.8 s into the hold, so at 5 s the final scene is up
  // while the finger is still down.
  openLesson({{"BODY", true, 10.0f}, {"BODY", true, 10.0f}});
  press(nextPoint());
  runFor(5.0);
  ASSERT_EQ(finalScenesPushed(), 1);
  // The finger lifts over the final scene, where this layer ignores it.
  release(nextPoint());
  // Since the late release is ignored, the end of the lesson itself has to put the speed back,
  // both in the layer and in the shared Parameters, which outlive the lesson.
  EXPECT_FLOAT_EQ(clay->getBoost(), 1.0f);
  EXPECT_FLOAT_EQ(Parameters::getInstance()->boost, 1.0f) << "later steps would be built silent";
}

TEST_F(InputTest, ALessonStartsAtNormalSpeedWhateverTheLastOneLeft) {
  // The back key while the 360 view is open closes a lesson paused at speed 0.
  Parameters::getInstance()->boost = 0.0f;
  // Opening must reset the shared speed before the first step's action takes its own speed from
  // it; otherwise this step would stand still at 0.
  openLesson({{"BODY", true, 10.0f}});
  EXPECT_FLOAT_EQ(Parameters::getInstance()->boost, 1.0f);
  EXPECT_FLOAT_EQ(clay->getStepAction()->getSpeed(), 1.0f);
}

enum class Button { Home, Next, Prev };

// One press and release, with the state expected after it. The step index and the build count
// together tell a replay from no action at all.
struct ReleaseCase {
  const char* name;
  Button button;
  bool onIt;
  int index;    // the player's step afterwards
  bool closed;  // the scene closed
  int played;   // records built of step 1
};

class Releases : public InputTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(Releases, OnlyAReleaseOnTheButtonPressedTriggersIt) {
  const ReleaseCase& c = GetParam();
  openLesson({{"BODY", true, 0.2f}, {"BODY", true, 0.2f}, {"BODY", true, 0.2f}});
  finishStep();
  // Step 1 is the middle one of three, so a wrong move forward or back would show in the index.
  clay->playNext();
  finishStep();  // at step 1, with the previous button shown
  ASSERT_TRUE(clay->getPrevButton()->isVisible());
  const engine::Vec2 at = c.button == Button::Home   ? homePoint()
                          : c.button == Button::Next ? nextPoint()
                                                     : prevPoint();
  press(at);
  // The press marks its button as held but runs nothing yet; the action waits for the release.
  EXPECT_TRUE(c.button == Button::Home   ? clay->isHomePressed()
              : c.button == Button::Next ? clay->isNextPressed()
                                         : clay->isPrevPressed());
  frames(1);
  // A quarter across and halfway up the screen lies clear of the three buttons, so this release
  // cancels the press.
  release(c.onIt ? at : engine::Vec2(kWidth * 0.25f, kHeight * 0.5f));
  EXPECT_FALSE(clay->isHomePressed() || clay->isNextPressed() || clay->isPrevPressed());
  // The current character is dropped as soon as the scene closes, so a null instance serves as the
  // sign of closing, even before the next frame.
  EXPECT_EQ(CurrentAnimalConfig::instance == nullptr, c.closed);
  if (c.closed) {
    // The director needs one more frame before the stage below is the running scene again.
    frames(1);
    EXPECT_EQ(director->getRunningScene(), stage);
    return;
  }
  EXPECT_EQ(clay->getPlayer().currentIndex, c.index);
  EXPECT_EQ(step(1)->built, c.played);
  EXPECT_FALSE(clay->isIn360()) << "a release away from a button only ends the 360 mode";
}

// PrevOn expects index 1 with two builds: previous on an ended step 1 plays that step again
// instead of going back to step 0. HomeOn returns early in the test, so its index and build count
// are not compared.
INSTANTIATE_TEST_SUITE_P(Buttons, Releases,
                         ::testing::Values(ReleaseCase{"HomeOn", Button::Home, true, 1, true, 1},
                                           ReleaseCase{"HomeOff", Button::Home, false, 1, false, 1},
                                           ReleaseCase{"NextOn", Button::Next, true, 2, false, 1},
                                           ReleaseCase{"NextOff", Button::Next, false, 1, false, 1},
                                           ReleaseCase{"PrevOn", Button::Prev, true, 1, false, 2},
                                           ReleaseCase{"PrevOff", Button::Prev, false, 1, false,
                                                       1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The corner buttons' pictures are smaller than a child's fingertip: a press just beside one,
// inside a square of 0.11 of the screen's height about its middle, still takes it, and a
// press beyond that square does not.
TEST_F(InputTest, APressBesideASmallCornerButtonStillTakesIt) {
  openLesson({{"BODY", true, 0.2f}, {"BODY", true, 0.2f}, {"BODY", true, 0.2f}});
  finishStep();
  clay->playNext();
  finishStep();
  ASSERT_TRUE(clay->getPrevButton()->isVisible());
  // Half the side of the touch square, measured from the button's middle. On a screen 1000 high, a
  // share of 0.11 gives a reach of 55.
  const float reach = touch_target::MIN_SHARE_OF_HEIGHT * kHeight / 2;
  struct Case {
    const char* name;
    engine::Sprite* button;
    // A pointer to the getter that tells whether this button is held, so one loop can serve the
    // three buttons.
    bool (Clay::*pressed)() const;
  };
  const Case cases[] = {{"next", clay->getNextButton(), &Clay::isNextPressed},
                        {"previous", clay->getPrevButton(), &Clay::isPrevPressed},
                        {"home", clay->getHomeButton(), &Clay::isHomePressed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::Rect box = c.button->getBoundingBox();
    // Without this the nearer point could lie on the picture itself and would prove nothing about
    // the wider square.
    ASSERT_LT(box.size.height, 2 * reach) << "a picture smaller than a fingertip";
    // Below the picture's middle, beside its lower edge, and then past the fingertip's square.
    const engine::Vec2 beside(box.getMidX(), box.getMidY() - reach + 2);
    // The two points lie 2 units inside and 2 units outside the square's lower edge, so the pair
    // pins the edge down closely.
    const engine::Vec2 beyond(box.getMidX(), box.getMidY() - reach - 2);
    for (const auto& [point, takes] : {std::pair{beside, true}, std::pair{beyond, false}}) {
      if (point.y < 0) continue;  // off the screen: nothing to press there
      press(point);
      EXPECT_EQ((clay->*c.pressed)(), takes) << point.x << ", " << point.y;
      frames(1);
      release({kWidth * 0.25f, kHeight * 0.5f});  // elsewhere: nothing runs
      frames(1);
    }
  }
}

TEST_F(InputTest, TheHomeButtonClosesWithAnimalWillCloseAndDropsTheCharacter) {
  openLesson({{"BODY", true, 0.2f}});
  tap(homePoint());
  EXPECT_EQ(posted("animalWillClose").size(), 1u);
  EXPECT_EQ(CurrentAnimalConfig::instance, nullptr);
  EXPECT_EQ(director->getRunningScene(), stage);
  // A second click on the release would make this 2.
  EXPECT_EQ(playedCount("SOUND_DESIGN/T1"), 1) << "the click on touch down";
}

TEST_F(InputTest, TheBackKeyClosesOnRelease) {
  openLesson({{"BODY", true, 0.2f}});
  engine::KeyInput::pressed(engine::EventKeyboard::KeyCode::KEY_BACK);
  EXPECT_NE(CurrentAnimalConfig::instance, nullptr) << "nothing on the press";
  engine::KeyInput::released(engine::EventKeyboard::KeyCode::KEY_BACK);
  EXPECT_EQ(CurrentAnimalConfig::instance, nullptr);
  // The key can be released again before the director has changed scenes. A second pop would take
  // the stage away too, so the stack must still hold one scene.
  engine::KeyInput::released(engine::EventKeyboard::KeyCode::KEY_BACK);
  frames(1);
  EXPECT_EQ(director->getRunningScene(), stage) << "closing twice pops only once";
  EXPECT_EQ(director->getSceneStackSize(), 1u);
}

TEST_F(InputTest, SecondFingersAndTouchesWhileFinishedAreIgnored) {
  openLesson({{"BODY", true, 0.2f}, {"BODY", true, 0.2f}});
  // With step 0 ended, an accepted release on next would move the index to 1, so an index of 0
  // shows that the touch was refused.
  finishStep();
  engine::TouchInput fingers;
  // Finger 1 goes down here with no other finger on the screen, so it is refused for its number
  // and not because another touch is being followed.
  fingers.began(1, nextPoint());
  fingers.ended(1, nextPoint());
  EXPECT_EQ(clay->getPlayer().currentIndex, 0);
  clay->setFinished(true);
  tap(nextPoint());
  EXPECT_EQ(clay->getPlayer().currentIndex, 0);
}

// One remote-control code and the state it should leave.
struct RemoteCase {
  const char* name;
  int code;
  int index;  // the player's step afterwards (from step 1, ended)
  bool closed;
  bool in360;
};

class RemoteCodes : public InputTest, public ::testing::WithParamInterface<RemoteCase> {};

TEST_P(RemoteCodes, EachCodeDoesItsOneThing) {
  const RemoteCase& c = GetParam();
  // The drag code needs turning pictures to open the 360 mode, so they are written before the
  // lesson opens.
  write360(mode360(36));
  openLesson({{"BODY", true, 0.2f}, {"BODY", true, 0.2f}, {"BODY", true, 0.2f}});
  finishStep();
  clay->playNext();
  finishStep();
  remote(c.code, figureAreaPoint());
  EXPECT_EQ(CurrentAnimalConfig::instance == nullptr, c.closed);
  // Once closed there is no player state left to compare, so the index and 360 flag in that row
  // are not used.
  if (c.closed) return;
  EXPECT_EQ(clay->getPlayer().currentIndex, c.index);
  EXPECT_EQ(clay->isIn360(), c.in360);
}

// Codes 100 and 15 leave the index at 1 because back replays an ended step, as the next test
// counts for 100. A lone 2333 ends a drag that was not begun, so nothing changes.
INSTANTIATE_TEST_SUITE_P(Codes, RemoteCodes,
                         ::testing::Values(RemoteCase{"Close99", 99, 1, true, false},
                                           RemoteCase{"Back100", 100, 1, false, false},
                                           RemoteCase{"Back15", 15, 1, false, false},
                                           RemoteCase{"Next11", 11, 2, false, false},
                                           RemoteCase{"Next13", 13, 2, false, false},
                                           RemoteCase{"Drag2332Opens360", 2332, 1, false, true},
                                           RemoteCase{"DragEnd2333", 2333, 1, false, false},
                                           RemoteCase{"Nothing10", 10, 1, false, false},
                                           RemoteCase{"NothingElse", 12, 1, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, RemoteBackReplaysTheStepAndADragTurnsThenEnds) {
  write360(mode360(36));
  openLesson({{"BODY", true, 0.2f}, {"BODY", true, 0.2f}});
  finishStep();
  clay->playNext();
  finishStep();
  remote(100);
  EXPECT_EQ(step(1)->built, 2) << "the ended step is played again";
  finishStep();
  // The first drag code opens the 360 mode and sets the point that later ones are measured from.
  remote(2332, {1000, 300});
  EXPECT_TRUE(clay->isIn360());
  EXPECT_FLOAT_EQ(clay->getBoost(), 0.0f);
  remote(2332, {1160, 300});  // one inch at the headless 160 dpi
  // One inch to the right is 46 frames, and with 36 pictures that wraps to frame 10.
  EXPECT_EQ(clay->getFigure360().getCurrentFrame(), 46 % 36);
  // Step 1 is the last of two, so this single code both closes the view and finishes the lesson;
  // the final scene follows on the next frame.
  remote(11);
  EXPECT_FALSE(clay->isIn360()) << "next leaves the 360 view first";
  EXPECT_TRUE(clay->isFinished()) << "then advances: past the last step";
  frames(1);
  EXPECT_EQ(finalScenesPushed(), 1);
}

}  // namespace
}  // namespace modelling_test
