// Frame animations: which sprite frame shows in which frame, loops, and the frame at the end.
#include <gtest/gtest.h>

#include <vector>

#include "actions_fixture.h"
#include "engine/actions/animate.h"
#include "engine/actions/animation.h"
#include "engine/actions/ease_actions.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/sprite.h"

using namespace engine;

namespace {

// Plays a small three-frame animation on a sprite and checks which sprite frame it shows at chosen
// points of the frame counter. SetUp puts the sprite on the running stage with a fourth frame, so
// that "restored" can be told from "left on the last one". The tests wrap an animation in an
// Animate action, run it on the sprite and compare frame pointers, not pictures. The boundaries
// follow from the delays: with 6, 12 and 6 frames, the picture changes in frames 6 and 18 and the
// pass ends in 24.
class ActionAnimateTest : public actions_test::ActionsTest {
 protected:
  // The base set-up has to come first, since it creates the stage the sprite is added to. The four
  // rectangles differ in size, which makes a change of sprite frame visible in the content size as
  // well.
  void SetUp() override {
    ActionsTest::SetUp();
    original = SpriteFrame::create(nullptr, Rect(0, 0, 1, 1));
    a = SpriteFrame::create(nullptr, Rect(0, 0, 10, 10));
    b = SpriteFrame::create(nullptr, Rect(10, 0, 20, 20));
    c = SpriteFrame::create(nullptr, Rect(30, 0, 30, 30));
    sprite = Sprite::createWithSpriteFrame(original.get());
    stage->addChild(sprite);
  }
  // A, B and C shown for 1, 2 and 1 units of 0.1 s: a pass is 0.4 s, 24 frames.
  Animation* abc(unsigned loops, bool restore) {
    Animation* animation = Animation::create();
    animation->addSpriteFrame(a.get(), 1);
    animation->addSpriteFrame(b.get(), 2);
    animation->addSpriteFrame(c.get(), 1);
    animation->setDelayPerUnit(0.1f);
    animation->setLoops(loops);
    animation->setRestoreOriginalFrame(restore);
    return animation;
  }

  // These references keep the frames alive for the whole test, also while no animation or sprite
  // uses them. The sprite itself is a plain pointer, held by the stage.
  RefPtr<SpriteFrame> original, a, b, c;
  Sprite* sprite = nullptr;
};

// The timelines probe both sides of a change, such as 5 and 6 or 17 and 18, because an error of
// one step would show there first.
TEST_F(ActionAnimateTest, ShowsEachFrameForItsDelayUnitsAndEndsAsAsked) {
  struct Shown {
    int frame;
    const RefPtr<SpriteFrame>* expected;
  };
  struct Case {
    const char* what;
    unsigned loops;
    bool restore;
    int doneFrame;
    std::vector<Shown> timeline;
  };
  // A second pass adds 24 to the first: B returns in frame 30, C in 42, and the action ends in 48.
  // Between passes the sprite goes from C straight to A, even when restoring is asked for; the
  // original comes back only at the very end.
  const Case cases[] = {
      {"once, keeping the last frame",
       1,
       false,
       24,
       {{0, &original},
        {1, &a},
        {5, &a},
        {6, &b},
        {17, &b},
        {18, &c},
        {23, &c},
        {24, &c},
        {40, &c}}},
      {"once, restoring the frame shown before",
       1,
       true,
       24,
       {{0, &original}, {1, &a}, {6, &b}, {18, &c}, {23, &c}, {24, &original}, {40, &original}}},
      {"twice: the second pass starts over at the first frame",
       2,
       false,
       48,
       {{17, &b}, {23, &c}, {24, &a}, {29, &a}, {30, &b}, {42, &c}, {47, &c}, {48, &c}}},
      {"twice, restoring", 2, true, 48, {{24, &a}, {47, &c}, {48, &original}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The case tables count from the start of their own animation, so the counter starts again.
    frame = 0;
    // An earlier case may have left C on the sprite. Without this reset, a restoring case would
    // take C for its original.
    sprite->setSpriteFrame(original.get());
    Action* animate = sprite->runAction(Animate::create(abc(k.loops, k.restore)));
    EXPECT_NEAR(static_cast<Animate*>(animate)->getDuration(), 0.4 * k.loops, 1e-6);
    for (const Shown& s : k.timeline) {
      stepTo(s.frame);
      EXPECT_EQ(sprite->getSpriteFrame(), s.expected->get()) << "frame " << s.frame;
      // The action must be gone in doneFrame itself, not one frame later.
      EXPECT_EQ(sprite->getNumberOfRunningActions(), s.frame < k.doneFrame ? 1u : 0u)
          << "frame " << s.frame;
    }
  }
}

TEST_F(ActionAnimateTest, SettingAFrameResizesTheSpriteToIt) {
  sprite->runAction(Animate::create(abc(1, false)));
  stepTo(6);
  EXPECT_EQ(sprite->getContentSize(), Size(20, 20));
}

// Frame 8 lies within B's span of 6 to 17. Restoring therefore hangs on the stop as well as on the
// natural end of the animation.
TEST_F(ActionAnimateTest, StoppedEarlyItStillRestoresTheOriginalFrame) {
  Action* animate = sprite->runAction(Animate::create(abc(1, true)));
  stepTo(8);
  EXPECT_EQ(sprite->getSpriteFrame(), b.get());
  sprite->stopAction(animate);
  EXPECT_EQ(sprite->getSpriteFrame(), original.get());
}

TEST_F(ActionAnimateTest, UnderABackEasingTheEndsHoldTheFirstAndLastFrames) {
  // The 360 turn: a back-in-out easing pulls the progress below 0 and beyond 1.
  sprite->runAction(EaseBackInOut::create(Animate::create(abc(1, false))));
  // Frame 2 of 24 is a progress of 0.083, which the easing turns into about -0.03. The lookup must
  // settle on the first frame and not search before the list.
  stepTo(2);
  EXPECT_EQ(sprite->getSpriteFrame(), a.get());
  stepTo(21);  // eased progress above 1 here
  EXPECT_EQ(sprite->getSpriteFrame(), c.get());
  stepTo(24);
  EXPECT_EQ(sprite->getSpriteFrame(), c.get());
  EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

// Three frames of 0.05 s last 3 steps each, so the changes fall in frames 3 and 6 and the action
// ends in frame 9.
TEST_F(ActionAnimateTest, OneFramePerUnitFromAList) {
  // Like the intro logo: frames from a list, one unit each (here 0.05 s, three frames).
  std::vector<SpriteFrame*> list = {a.get(), b.get(), c.get()};
  Animation* animation = Animation::createWithSpriteFrames(list, 0.05f);
  EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 3);
  sprite->runAction(Animate::create(animation));
  stepTo(2);
  EXPECT_EQ(sprite->getSpriteFrame(), a.get());
  stepTo(3);
  EXPECT_EQ(sprite->getSpriteFrame(), b.get());
  stepTo(6);
  EXPECT_EQ(sprite->getSpriteFrame(), c.get());
  stepTo(9);
  EXPECT_EQ(sprite->getSpriteFrame(), c.get());
  EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionAnimateTest, BadInputIsRefusedOrIgnored) {
  // Both refusals are captured in one go, so the check covers their wording, their order and that
  // nothing else was printed.
  testing::internal::CaptureStderr();
  EXPECT_EQ(Animate::create(nullptr), nullptr);
  Animation* animation = Animation::create();
  animation->addSpriteFrame(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Animate: no animation to play\nAnimation: a null sprite frame was left out\n");
  EXPECT_TRUE(animation->getFrames().empty());

  // Nothing to show, or a node that shows no frames: the animation just takes its time.
  sprite->runAction(Animate::create(animation));
  Node* plain = addNode();
  // A plain node has no sprite frame to set or to restore. The action still runs its 24 frames and
  // is over by frame 30.
  plain->runAction(Animate::create(abc(1, true)));
  stepTo(30);
  EXPECT_EQ(sprite->getSpriteFrame(), original.get());
  EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

}  // namespace
