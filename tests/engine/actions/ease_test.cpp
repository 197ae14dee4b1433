// Easings: the curves at known points, and eased actions on the frame time line.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "actions_fixture.h"
#include "engine/actions/ease_actions.h"
#include "engine/actions/move_actions.h"
#include "engine/actions/rotate_actions.h"
#include "engine/actions/sequence.h"

using namespace engine;

namespace {

using actions_test::Marks;

// Checks easings in two ways. The curve tests skip the manager: they start an eased move by hand
// and call update with a chosen progress, so the node's x shows the eased value directly. The
// other tests run eased actions through the frame loop to see that the duration stays the same,
// that the parts of a sequence are reached at the eased time and that overshooting moves settle on
// their target. When driving by hand, startWithTarget must come before update, since the move
// takes its start position there.
class EaseTest : public actions_test::ActionsTest {};

// A move from 0 to 1000 serves as the measuring stick: x divided by 1000 is the eased progress.
TEST_F(EaseTest, CurvesAtKnownPoints) {
  using Make = std::function<ActionInterval*(ActionInterval*)>;
  struct Case {
    const char* what;
    Make make;
    float t;
    double expected;
  };
  // The rate is an exponent. Easing in gives t^rate, so 0.5 at rate 2 becomes 0.25. Easing out
  // gives t^(1/rate), so 0.125 at rate 3 becomes 0.5. In-out joins two half-size curves: 0.25 at
  // rate 2 gives (2 * 0.25)^2 / 2 = 0.125, and 0.75 mirrors it to 0.875.
  const Make in2 = [](ActionInterval* a) { return EaseIn::create(a, 2); };
  const Make inHalf = [](ActionInterval* a) { return EaseIn::create(a, 0.5f); };
  const Make out2 = [](ActionInterval* a) { return EaseOut::create(a, 2); };
  const Make out3 = [](ActionInterval* a) { return EaseOut::create(a, 3); };
  const Make inOut2 = [](ActionInterval* a) { return EaseInOut::create(a, 2); };
  const Make inOut3 = [](ActionInterval* a) { return EaseInOut::create(a, 3); };
  // Without a second argument the period is 0.3, so 0.075 is a quarter and 0.15 half of it. The
  // wave around 1 shrinks by 2^(-10t): at 0.15 the crest is 2^(-1.5) high, and at 0.5 the sine is
  // one half, leaving 1/32 * 1/2 = 1/64.
  const Make elastic = [](ActionInterval* a) { return EaseElasticOut::create(a); };
  const Make elasticHalf = [](ActionInterval* a) { return EaseElasticOut::create(a, 0.5f); };
  // The back curves leave the range from 0 to 1. Out is in turned round, so the dip of 0.0876975
  // below 0 returns as the same amount above 1.
  const Make backIn = [](ActionInterval* a) { return EaseBackIn::create(a); };
  const Make backOut = [](ActionInterval* a) { return EaseBackOut::create(a); };
  const Make backInOut = [](ActionInterval* a) { return EaseBackInOut::create(a); };
  const Case cases[] = {
      {"in 2 at 0.5", in2, 0.5f, 0.25},
      {"in 0.5 at 0.25", inHalf, 0.25f, 0.5},
      {"out 2 at 0.25", out2, 0.25f, 0.5},
      {"out 3 at 0.125", out3, 0.125f, 0.5},
      {"in-out 2 at 0.25", inOut2, 0.25f, 0.125},
      {"in-out 2 at 0.5", inOut2, 0.5f, 0.5},
      {"in-out 2 at 0.75", inOut2, 0.75f, 0.875},
      {"in-out 3 at 0.25", inOut3, 0.25f, 0.0625},
      {"elastic out at a quarter period: no wave yet", elastic, 0.075f, 1.0},
      {"elastic out at half a period: the first crest", elastic, 0.15f, 1 + std::pow(2, -1.5)},
      {"elastic out at 0.5", elastic, 0.5f, 1 + 1 / 64.0},
      {"elastic out with period 0.5 at 0.25", elasticHalf, 0.25f, 1 + std::pow(2, -2.5)},
      {"back in at 0.5 pulls back", backIn, 0.5f, -0.0876975},
      {"back out at 0.5 overshoots", backOut, 0.5f, 1.0876975},
      {"back in-out at 0.25", backInOut, 0.25f, -0.09968184375},
      {"back in-out at 0.75", backInOut, 0.75f, 1.09968184375},
  };
  Node* node = addNode();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // MoveTo starts from wherever the node is, so x left by the case before would distort the
    // scale.
    node->setPosition(0, 0);
    ActionInterval* eased = c.make(MoveTo::create(1, {1000, 0}));
    eased->startWithTarget(node);
    eased->update(c.t);
    EXPECT_NEAR(node->getPositionX(), 1000 * c.expected, 1e-3);
  }
}

// The target 1000.3 has no exact float form, and the curves contain powers, sines and polynomials.
// The exact comparison at 1 demands that none of their rounding reaches the final position.
TEST_F(EaseTest, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
  const std::function<ActionInterval*(ActionInterval*)> makers[] = {
      [](ActionInterval* a) { return EaseIn::create(a, 3); },
      [](ActionInterval* a) { return EaseOut::create(a, 3); },
      [](ActionInterval* a) { return EaseInOut::create(a, 1); },
      [](ActionInterval* a) { return EaseElasticOut::create(a); },
      [](ActionInterval* a) { return EaseBackIn::create(a); },
      [](ActionInterval* a) { return EaseBackOut::create(a); },
      [](ActionInterval* a) { return EaseBackInOut::create(a); },
  };
  Node* node = addNode();
  for (const auto& make : makers) {
    node->setPosition(10, 0);
    ActionInterval* eased = make(MoveTo::create(1, {1000.3f, 0}));
    eased->startWithTarget(node);
    eased->update(0);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);
    eased->update(1);
    EXPECT_EQ(node->getPositionX(), 1000.3f);
  }
}

// Halfway, at frame 30, the squared progress is 0.25, hence 25 of 100 units. The easing bends the
// path but neither shortens nor stretches the 60 frames.
TEST_F(EaseTest, AnEasedMoveKeepsTheDurationOfTheMove) {
  Node* node = addNode();
  node->runAction(EaseIn::create(MoveTo::create(1, {100, 0}), 2));
  stepTo(30);
  EXPECT_NEAR(node->getPositionX(), 25, 1e-4);
  stepTo(59);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  stepTo(60);
  EXPECT_EQ(node->getPositionX(), 100);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The mark sits at 0.5 s of the sequence, but under the squared curve it fires later: frame 42
// gives 0.7^2 = 0.49, frame 43 gives about 0.514.
TEST_F(EaseTest, AnEasedSequenceReachesItsPartsAtTheEasedTimes) {
  Node* node = addNode();
  node->runAction(EaseIn::create(
      Sequence::create(MoveBy::create(0.5f, {10, 0}), mark("half"), MoveBy::create(0.5f, {10, 0})),
      2));
  stepTo(30);  // eased time 0.25 s: half of the first move
  EXPECT_NEAR(node->getPositionX(), 5, 1e-4);
  stepTo(60);
  // Eased time reaches 0.5 s when t = sqrt(0.5), in frame 42.4 -> 43.
  EXPECT_EQ(marks, (Marks{{"half", 43}}));
  EXPECT_EQ(node->getPositionX(), 20);
}

TEST_F(EaseTest, TheTitleEntryOvershootsThenSettlesOnItsHome) {
  // The titles' entry: an elastic move home while an elastic turn brings them upright.
  Node* title = addNode();
  title->setPosition(0, 100);
  title->setRotation(-30);
  title->runAction(EaseElasticOut::create(MoveTo::create(1.15f, {0, 0})));
  title->runAction(EaseElasticOut::create(RotateTo::create(1.25f, 0)));
  // Begins at the start height, so it ends below zero only if the move really went past its home.
  float lowest = 100;
  for (int i = 0; i < 69; ++i) {
    step();
    lowest = std::min(lowest, title->getPositionY());
  }
  EXPECT_LT(lowest, 0);  // it passes its home before it settles
  EXPECT_EQ(title->getPosition(), Vec2(0, 0));
  // 69 frames are the 1.15 s of the move, which is over and exactly home. The turn of 1.25 s has 6
  // frames to go, until frame 75.
  EXPECT_EQ(title->getNumberOfRunningActions(), 1u);
  stepTo(75);
  EXPECT_EQ(title->getRotation(), 0);
  EXPECT_EQ(title->getNumberOfRunningActions(), 0u);
}

// The refusal happens at creation and names the easing that was asked for, so a caller gets null
// instead of an action that has nothing to drive.
TEST_F(EaseTest, ANullActionGivesNull) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(EaseBackOut::create(nullptr), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "EaseBackOut: no action to ease\n");
}

}  // namespace
