// The tutorial hint: the arrow with its hand, the three swipes of the hand, putting the hand
// back, and the hand following the arrow's opacity.
#include "modelling/tutorial.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/actions/actions.h"
#include "game/modelling/widget_fixture.h"

namespace {

using engine::Vec2;
using widget_test::WidgetTest;

class TutorialTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    widget_test::writePng(dir, "Shared/Textures/Arrow_tutorials.png", 800, 120,
                          {255, 255, 255, 255});
    widget_test::writePng(dir, "Shared/Textures/Hand_tutorials.png", 60, 80, {255, 200, 150, 255});
  }
};

TEST_F(TutorialTest, TheHandHangsFromItsFingertipOnTheArrow) {
  Tutorial* tutorial = Tutorial::create();
  ASSERT_NE(tutorial, nullptr);
  EXPECT_EQ(tutorial->getContentSize(), engine::Size(800, 120));
  engine::Sprite* hand = tutorial->getHand();
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->getParent(), tutorial);
  EXPECT_EQ(hand->getContentSize(), engine::Size(60, 80));
  EXPECT_EQ(hand->getAnchorPoint(), Vec2(0.5f, 1.0f));
  EXPECT_EQ(hand->getPosition(), Vec2(120, 100));
}

TEST_F(TutorialTest, WithoutTheArrowThereIsNoHint) {
  std::filesystem::remove(dir.path() / "assets/Shared/Textures/Arrow_tutorials.png");
  EXPECT_EQ(Tutorial::create(), nullptr);
}

TEST_F(TutorialTest, TheSwipeMovesOnlyTheHandThereAndBackThreeTimes) {
  Tutorial* tutorial = Tutorial::create();
  ASSERT_NE(tutorial, nullptr);
  tutorial->setPosition(500, 300);
  stage->addChild(tutorial);
  // Run by the stage, as part of a bigger sequence would be: the action finds the hand itself.
  run(tutorial->getAction());

  struct Moment {
    int frame;
    float x;
  };
  const Moment moments[] = {
      {30, 405},  {60, 690},  {90, 455},  {120, 220},  // first swipe: from the start
      {150, 455}, {180, 690}, {240, 220},              // second: from the back point
      {300, 690},
  };
  for (const Moment& m : moments) {
    stepTo(m.frame);
    SCOPED_TRACE(m.frame);
    EXPECT_NEAR(tutorial->getHand()->getPositionX(), m.x, 1e-3);
    EXPECT_NEAR(tutorial->getHand()->getPositionY(), 100, 1e-3);
  }
  stepTo(359);
  EXPECT_EQ(stage->getNumberOfRunningActions(), 1u);
  stepTo(360);
  EXPECT_NEAR(tutorial->getHand()->getPositionX(), 220, 1e-3);
  EXPECT_EQ(stage->getNumberOfRunningActions(), 0u) << "three swipes take 6 s";
  EXPECT_EQ(tutorial->getPosition(), Vec2(500, 300)) << "the arrow itself never moves";
}

TEST_F(TutorialTest, ResetPutsTheHandBackWithoutStoppingTheSwipe) {
  Tutorial* tutorial = Tutorial::create();
  ASSERT_NE(tutorial, nullptr);
  stage->addChild(tutorial);
  tutorial->runAction(tutorial->getAction());
  frames(45);
  ASSERT_NE(tutorial->getHand()->getPosition(), Vec2(120, 100));

  tutorial->reset();
  EXPECT_EQ(tutorial->getHand()->getPosition(), Vec2(120, 100));
  EXPECT_EQ(tutorial->getNumberOfRunningActions(), 1u);
  frames(1);
  EXPECT_NE(tutorial->getHand()->getPosition(), Vec2(120, 100)) << "the swipe goes on";

  // The owner's way: stop, then reset; the hand then stays at its start.
  tutorial->stopAllActions();
  tutorial->reset();
  frames(30);
  EXPECT_EQ(tutorial->getHand()->getPosition(), Vec2(120, 100));
}

TEST_F(TutorialTest, TheHandTakesTheArrowsOpacity) {
  Tutorial* tutorial = Tutorial::create();
  ASSERT_NE(tutorial, nullptr);
  stage->addChild(tutorial);
  tutorial->setOpacity(0);
  EXPECT_EQ(tutorial->getOpacity(), 0);
  EXPECT_EQ(tutorial->getHand()->getOpacity(), 0);

  // The owner fades the hint in over 0.2 s; the hand comes along frame by frame.
  run(engine::TargetedAction::create(tutorial, engine::FadeIn::create(0.2f)));
  stepTo(6);
  EXPECT_NEAR(tutorial->getOpacity(), 128, 1);
  EXPECT_EQ(tutorial->getHand()->getOpacity(), tutorial->getOpacity());
  stepTo(12);
  EXPECT_EQ(tutorial->getOpacity(), 255);
  EXPECT_EQ(tutorial->getHand()->getOpacity(), 255);
}

}  // namespace
