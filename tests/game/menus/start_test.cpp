// The clay colours scene: reading "Start.xml", the mixing formulas, where the balls rest, the
// entry, the touch rules (formula open and close, wiggle, home, anything else starts the lesson),
// the back key and the remote, and a description that cannot be read.
#include <gtest/gtest.h>

#include <cmath>

#include "app/parameters.h"
#include "carousel_test.h"
#include "engine/core/scene.h"
#include "engine/input/event_dispatcher.h"
#include "engine/nodes/label.h"
#include "lesson/current_animal_config.h"
#include "lesson/figure.h"
#include "menus/clay_color.h"
#include "menus/start.h"
#include "menus/start_config.h"
#include "modelling/clay.h"
#include "modelling/title.h"

namespace {

// The fixture pushes the colours scene over a plain running scene, so a test can tell going back
// (the scene below runs again) from going on to the lesson (another scene takes the top).
class StartTest : public menus_test::CarouselTest {
 protected:
  // The character's configuration is a single shared instance that outlives the scene which set
  // it, so it is dropped here before the base fixture goes. Tests that loop over cases call this
  // by hand between them as well.
  void TearDown() override {
    CurrentAnimalConfig::destroyInstance();
    CarouselTest::TearDown();
  }
  // The colours scene of a character pushed over a running scene; null without its layer.
  Start* colours(const std::string& name, int width = 1480, int height = 720) {
    // The screen size comes first because the scene lays itself out from it while it is being
    // created.
    useScreen(width, height);
    base = runScene();
    engine::Scene* scene = Start::createScene(name, nullptr);
    director->pushScene(scene);
    // One frame lets the pushed scene take over, so its entry has already begun when the pointer
    // is returned.
    frames(1);
    if (scene->getChildren().empty()) return nullptr;
    return dynamic_cast<Start*>(scene->getChildren().front());
  }
  // Runs the entry to its end (the START button pulses).
  void enter(Start* start) {
    // The limit of 300 frames, five seconds at 60 a second, turns an entry that never ends into a
    // failed check instead of a hang.
    for (int i = 0; i < 300 && !start->isIntroDone(); ++i)
      frames(1);
    EXPECT_TRUE(start->isIntroDone());
  }
  // The scene under the colours scene, set anew by each call of colours(). Tests only compare its
  // address with the running scene.
  engine::Scene* base = nullptr;
};

TEST_F(StartTest, TheDescriptionIsReadWithItsFallbacks) {
  // The nine clays cover the key rules: a missing source or colour is allowed, a fraction is cut
  // (22.7 gives 22), and 0, 3, 6, 12, 16 and 18 all become -1, the value for a clay without a
  // formula. 99 passes through unchanged, so the reader sets no upper limit.
  const char* text =
      R"(<Start anchorPointX="0.4" anchorPointY="0.6" persOffsetX="10" persOffsetY="-5">
    <Color hex="d9487a"/><img src="Bunny_fig15.png"/>
    <Clays>
      <Clay src="a.png" colorS="1" colorM="2" colorE="3" key="0"/>
      <Clay src="b.png" key="22.7"/><Clay key="3"/><Clay key="6"/><Clay key="12"/>
      <Clay key="16"/><Clay key="18"/><Clay key="1"/><Clay key="99"/>
    </Clays>
    <Audio><Start><EN text="[a]"/><BR text=""/></Start><Clay><EN text="[b]"/><BR text="[c]"/></Clay></Audio>
  </Start>)";
  StartConfig config;
  ASSERT_TRUE(StartConfig::parse(text, "BR", config));
  EXPECT_FLOAT_EQ(config.anchorPointX, 0.4f);
  EXPECT_DOUBLE_EQ(config.persOffsetY, -5);
  EXPECT_EQ(config.colorHex, "d9487a");
  EXPECT_EQ(config.img, "Bunny_fig15.png");
  EXPECT_FLOAT_EQ(config.claysAnchorY, 0.5f);  // empty: 0.5 and 1.0
  EXPECT_FLOAT_EQ(config.claysScale, 1.0f);
  std::vector<int> keys;
  for (const StartClay& clay : config.clays)
    keys.push_back(clay.key);
  EXPECT_EQ(keys, (std::vector<int>{-1, 22, -1, -1, -1, -1, -1, 1, 99}));
  EXPECT_EQ(config.startAudio, "[a]");  // empty in BR: the EN text
  EXPECT_EQ(config.clayAudio, "[c]");
  // A text that fails to parse must leave the caller's configuration as it was, which the value
  // put in beforehand shows.
  StartConfig untouched;
  untouched.img = "kept";
  EXPECT_FALSE(StartConfig::parse("<Start>", "EN", untouched));
  EXPECT_EQ(untouched.img, "kept");
  EXPECT_EQ(StartConfig::pathFor("Bunny"), "Bunny/Start.xml");
}

TEST_F(StartTest, EveryKeyMixesItsBasicClays) {
  // The expected picture and scale of each ball, in the order shown. The order matters: the scales
  // never grow from one ball to the next.
  struct Case {
    int key;
    std::vector<std::pair<std::string, float>> balls;
  };
  // Keys 1 to 23 have a formula except 3, 6, 12, 16 and 18, the same ones the description reader
  // turns into -1. The last four cases check that a key without a formula gives an empty list,
  // even when 3 reaches the function directly.
  const Case cases[] = {
      {1, {{"ball_5W.png", 0.95f}, {"ball_2R.png", 0.6f}}},
      {2, {{"ball_2R.png", 0.95f}, {"ball_5W.png", 0.74f}}},
      {4, {{"ball_1Y.png", 0.95f}, {"ball_2R.png", 0.49f}}},
      {5, {{"ball_1Y.png", 0.95f}, {"ball_2R.png", 0.49f}, {"ball_4B.png", 0.3f}}},
      {7, {{"ball_1Y.png", 0.95f}, {"ball_5W.png", 0.66f}, {"ball_3C.png", 0.15f}}},
      {8, {{"ball_1Y.png", 0.95f}, {"ball_3C.png", 0.55f}}},
      {9, {{"ball_1Y.png", 0.86f}, {"ball_3C.png", 0.86f}}},
      {10, {{"ball_1Y.png", 0.78f}, {"ball_3C.png", 0.78f}, {"ball_4B.png", 0.57f}}},
      {11, {{"ball_3C.png", 0.95f}, {"ball_1Y.png", 0.56f}}},
      {13, {{"ball_3C.png", 0.95f}, {"ball_2R.png", 0.44f}}},
      {14, {{"ball_2R.png", 0.95f}, {"ball_3C.png", 0.78f}}},
      {15, {{"ball_1Y.png", 0.95f}, {"ball_2R.png", 0.56f}, {"ball_4B.png", 0.56f}}},
      {17, {{"ball_5W.png", 0.95f}, {"ball_4B.png", 0.57f}}},
      {19, {{"ball_1Y.png", 0.95f}, {"ball_5W.png", 0.77f}, {"ball_2R.png", 0.56f}}},
      {20, {{"ball_5W.png", 0.95f}, {"ball_2R.png", 0.8f}, {"ball_3C.png", 0.65f}}},
      {21, {{"ball_5W.png", 0.95f}, {"ball_3C.png", 0.73f}}},
      {22, {{"ball_5W.png", 0.95f}, {"ball_2R.png", 0.38f}}},
      {23, {{"ball_5W.png", 0.95f}, {"ball_2R.png", 0.32f}}},
      {-1, {}},
      {0, {}},
      {24, {}},
      {3, {}},
  };
  useScreen(1480, 720);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::vector<ClayColor::Share> shares = ClayColor::formulaFor(c.key);
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(shares.size(), c.balls.size());
    for (size_t i = 0; i < shares.size(); ++i) {
      EXPECT_EQ(shares[i].frame, c.balls[i].first);
      EXPECT_FLOAT_EQ(shares[i].scale, c.balls[i].second);
    }
    // The layer: "=", A, "+", B [, "+", C], each starting where the one before ends.
    ClayColor clay("clay_ball_grey.png", {0, 0}, c.key, "ff0000", "00ff00", "0000ff", 0.5f, 1);
    engine::Layer* layer = clay.getFormulaLayer();
    const auto& children = layer->getChildren();
    // Each ball brings one sign before it, so two balls make four children and three make six.
    // Ball i is therefore child 2 * i + 1, as the scale check below relies on.
    EXPECT_EQ(children.size(), c.balls.empty() ? 0u : 2 * c.balls.size());
    for (size_t i = 1; i < children.size(); ++i)
      EXPECT_FLOAT_EQ(children[i]->getPositionX(), children[i - 1]->getBoundingBox().getMaxX());
    for (size_t i = 0; i < c.balls.size(); ++i)
      EXPECT_FLOAT_EQ(children[2 * i + 1]->getScale(), c.balls[i].second);
    EXPECT_FLOAT_EQ(layer->getScale(), Parameters::getInstance()->layoutScale);
    // The layer was never added to a parent, so the test has to release it itself.
    layer->release();
  }
}

TEST_F(StartTest, BallsRestEvenlyOnTheBottomEdgeOfTheFigureArea) {
  useScreen(1480, 720);
  // F is the width of the figure area, half of the 1480 units, and it lies against the right edge.
  // Ball i of n stands at (i + 1) / (n + 1) of it, so none touches a side: the first of five is at
  // 740 + 740 / 6, about 863, and a single ball is in the middle at 1110.
  const float W = 1480, F = 740;
  for (int i = 0; i < 5; ++i)
    EXPECT_FLOAT_EQ(Start::getClayPosition(i, 5).x, W - F + F * static_cast<float>(i + 1) / 6);
  EXPECT_FLOAT_EQ(Start::getClayPosition(0, 1).y, 0);
  EXPECT_FLOAT_EQ(Start::getClayPosition(0, 1).x, W - F / 2);
}

TEST_F(StartTest, TheSceneShowsTheCharacterAndItsColoursThenPulses) {
  Start* start = colours("Bunny");
  ASSERT_NE(start, nullptr);
  ASSERT_NE(CurrentAnimalConfig::instance, nullptr);
  EXPECT_EQ(CurrentAnimalConfig::instance->name, "Bunny");
  EXPECT_EQ(CurrentAnimalConfig::instance->color, (engine::Color3B{0xd9, 0x48, 0x7a}));
  ASSERT_NE(start->getFigure(), nullptr);
  ASSERT_NE(start->getTitle(), nullptr);
  EXPECT_EQ(start->getTitle()->getString(), "Bunny");
  EXPECT_FLOAT_EQ(start->getTitle()->getRotation(), -30);
  ASSERT_EQ(start->getClays().size(), 3u);
  EXPECT_EQ(start->getPrepareLabel()->getString(), "Prepare 3 colors of clay");
  // The label and the button start at scale 0 and the entry makes them grow, so these checks have
  // to come before enter().
  EXPECT_FLOAT_EQ(start->getPrepareLabel()->getScaleX(), 0);
  EXPECT_FLOAT_EQ(start->getStartButton()->getScale(), 0);
  EXPECT_EQ(start->getStartLabel()->getString(), "START");
  EXPECT_EQ(start->getStartAudio(), "[Bunny_start]");
  for (const ClayColor& clay : start->getClays())
    EXPECT_LT(clay.sprite->getPositionY(), 0);  // below the screen until the entry
  enter(start);
  const float ls = Parameters::getInstance()->layoutScale;
  // With three balls the places are quarters of the figure area: x = 925, 1110 and 1295.
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(start->getClays()[i].sprite->getPosition(), Start::getClayPosition(int(i), 3));
  EXPECT_EQ(start->getTitle()->getPosition(), start->getTitle()->getHomePosition());
  EXPECT_FLOAT_EQ(start->getPrepareLabel()->getScaleX(), 1);
  EXPECT_GT(start->getStartButton()->getNumberOfRunningActions(), 0u);  // the pulse
  frames(12);  // 0.2 s into the pulse: 1.1 ls
  EXPECT_NEAR(start->getStartButton()->getScale(), 1.1f * ls, 1e-3);
}

TEST_F(StartTest, TouchRulesOfTheBallsAndTheFormula) {
  Start* start = colours("Bunny");
  ASSERT_NE(start, nullptr);
  enter(start);
  const std::vector<ClayColor>& clays = start->getClays();
  // The position is read at each call because the balls move during the test. At rest they are
  // centred on the bottom edge, y = 0, so the touch goes 5 units up to land inside the screen.
  auto centreOf = [&](size_t i) { return clays[i].sprite->getPosition() + engine::Vec2(0, 5); };
  // A basic colour wiggles with its sound; touches meanwhile are not claimed.
  engine::Vec2 p = centreOf(0);
  tap(p.x, p.y);
  EXPECT_TRUE(start->isBusy());
  EXPECT_EQ(start->getFormulaLayer(), nullptr);
  frames(40);
  EXPECT_FALSE(start->isBusy());
  EXPECT_FLOAT_EQ(clays[0].sprite->getRotation(), 0);
  const std::vector<std::string> played = soundsPlayed();
  EXPECT_NE(std::find(played.begin(), played.end(), "SOUND_DESIGN/Colors.mp3"), played.end());
  // A mixed colour opens its formula; its ball rises to the first of five places.
  p = centreOf(2);
  tap(p.x, p.y);
  ASSERT_NE(start->getFormulaLayer(), nullptr);
  EXPECT_TRUE(start->isBusy());
  // The opening has to finish first: while the scene is busy, the tap that closes the formula
  // would not be claimed.
  frames(40);
  EXPECT_FALSE(start->isBusy());
  EXPECT_FLOAT_EQ(clays[2].sprite->getPositionX(), Start::getClayPosition(0, 5).x);
  EXPECT_GT(clays[2].sprite->getPositionY(), 0);
  EXPECT_LT(clays[0].sprite->getPositionY(), 0);
  EXPECT_EQ(start->getPrepareLabel()->getOpacity(), 0);
  // Any ball now closes the formula and opens nothing.
  p = clays[2].sprite->getPosition();
  tap(p.x, p.y);
  EXPECT_TRUE(start->isClosingFormula());
  frames(60);
  EXPECT_FALSE(start->isClosingFormula());
  EXPECT_EQ(start->getFormulaLayer(), nullptr);
  // Closing puts all three balls back in their places of three, including the one that had moved
  // to the first place of five.
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(clays[i].sprite->getPosition(), Start::getClayPosition(int(i), 3));
  EXPECT_EQ(start->getPrepareLabel()->getOpacity(), 255);
}

TEST_F(StartTest, HomeClosesOnlyWhenReleasedOnIt) {
  Start* start = colours("Bunny");
  ASSERT_NE(start, nullptr);
  enter(start);
  const engine::Rect home = start->getHomeButton()->getBoundingBox();
  down(home.getMidX(), home.getMidY());
  up(10, 10);
  // A scene change takes effect between frames, so without these two the check below would pass
  // even if the release had closed the scene.
  frames(2);
  EXPECT_NE(director->getRunningScene(), base);  // released elsewhere: the scene stays
  EXPECT_FALSE(start->isLeaving());
  down(home.getMidX(), home.getMidY());
  up(home.getMidX(), home.getMidY());
  frames(2);
  EXPECT_EQ(director->getRunningScene(), base);
  // Going home also drops the chosen character, before the fixture's own clean-up.
  EXPECT_EQ(CurrentAnimalConfig::instance, nullptr);
}

TEST_F(StartTest, TheBackKeyAndTheRemoteLeaveOnce) {
  struct Case {
    const char* what;
    int remote;  // 0: the back key
    bool toLesson;
  };
  for (const Case& c : {Case{"back key", 0, false}, Case{"remote 99", 99, false},
                        Case{"remote 11", 11, true}, Case{"remote 5", 5, false}}) {
    SCOPED_TRACE(c.what);
    // Each case leaves the scene, so the next one needs a fresh fixture.
    TearDown();
    SetUp();
    Start* start = colours("Bunny");
    ASSERT_NE(start, nullptr);
    enter(start);
    engine::Scene* scene = director->getRunningScene();
    if (c.remote == 0) {
      backKey();
      backKey();  // twice in one frame: still one pop
    } else {
      // The event carries a plain void pointer, which cannot point at the const case, hence the
      // local copy. It lives until the dispatch returns.
      int code = c.remote;
      director->getEventDispatcher().dispatchCustomEvent("appleTV", static_cast<void*>(&code));
    }
    if (c.remote == 5) {
      frames(2);
      EXPECT_EQ(director->getRunningScene(), scene);
      EXPECT_FALSE(start->isLeaving());
      continue;
    }
    EXPECT_TRUE(start->isLeaving());
    if (!c.toLesson) {
      frames(2);
      EXPECT_EQ(director->getRunningScene(), base);
      // Only the scene below is left. A second pop would have taken that one away too.
      EXPECT_EQ(director->getSceneStackSize(), 1u);
    }
  }
}

TEST_F(StartTest, AfterTheEntryStartPlaysTheExitThenTheLessonTakesThePlace) {
  Start* start = colours("Bunny");
  ASSERT_NE(start, nullptr);
  enter(start);
  engine::Scene* scene = director->getRunningScene();
  // A point on neither a ball nor the home button, which counts as START.
  tap(200, 600);
  EXPECT_TRUE(start->isLeaving());
  EXPECT_GT(start->getNumberOfRunningActions(), 0u);  // the exit runs first
  // Half a second in, the exit has played out but the old scene still runs; the lesson arrives
  // during the next 40 frames.
  frames(30);
  EXPECT_EQ(director->getRunningScene(), scene);
  EXPECT_NEAR(start->getStartButton()->getScale(), 0, 1e-4);
  EXPECT_FLOAT_EQ(start->getTitle()->getRotation(), -30);
  for (const ClayColor& clay : start->getClays())
    EXPECT_LT(clay.sprite->getPositionY(), 0);
  frames(40);
  ASSERT_NE(director->getRunningScene(), scene);
  EXPECT_EQ(director->getSceneStackSize(), 2u);  // the lesson took the colours scene's place
  ASSERT_FALSE(director->getRunningScene()->getChildren().empty());
  EXPECT_NE(dynamic_cast<Clay*>(director->getRunningScene()->getChildren().front()), nullptr);
}

TEST_F(StartTest, ATouchBeforeTheEntryEndsLeavesAtOnce) {
  Start* start = colours("Bunny");
  ASSERT_NE(start, nullptr);
  frames(5);
  // The case means something only while the entry still runs, so the test stops here if five
  // frames were enough to end it.
  ASSERT_FALSE(start->isIntroDone());
  tap(200, 600);
  EXPECT_TRUE(start->isLeaving());
  EXPECT_EQ(start->getNumberOfRunningActions(), 0u);  // no exit animation
  engine::Scene* scene = director->getRunningScene();
  tap(200, 600);  // a second touch changes nothing
  frames(2);
  EXPECT_NE(director->getRunningScene(), scene);
}

TEST_F(StartTest, ADescriptionThatCannotBeReadStillOffersStart) {
  // The broken description has to be in place before colours() creates the scene, since it is read
  // during creation. The capture encloses that call for the same reason.
  dir.write("Bunny/Start.xml", "<Start><Clays>");
  testing::internal::CaptureStdout();
  Start* start = colours("Bunny");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Error parsing 5\n"), std::string::npos);
  ASSERT_NE(start, nullptr);
  EXPECT_TRUE(start->getClays().empty());
  EXPECT_EQ(start->getFigure(), nullptr);
  ASSERT_NE(CurrentAnimalConfig::instance, nullptr);  // the lesson can still be played
  EXPECT_EQ(CurrentAnimalConfig::instance->name, "Bunny");
  // With no balls and no figure to bring in, the entry must still reach its end, or START would
  // never appear.
  enter(start);
  EXPECT_GT(start->getStartButton()->getScale(), 0);
  EXPECT_EQ(start->getPrepareLabel()->getString(), "Prepare 0 colors of clay");
}

}  // namespace
