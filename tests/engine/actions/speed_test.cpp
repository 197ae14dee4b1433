// Speed: scaled frame time for the inner action, changed while running, 0 to pause.
#include <gtest/gtest.h>

#include "actions_fixture.h"
#include "engine/actions/delay_time.h"
#include "engine/actions/move_actions.h"
#include "engine/actions/sequence.h"
#include "engine/actions/speed.h"

using namespace engine;

namespace {

using actions_test::Marks;

class SpeedTest : public actions_test::ActionsTest {};

TEST_F(SpeedTest, ScalesTheTimeHandedToTheInnerAction) {
  Node* node = addNode();
  // At double speed the 60 frames of the move take 30, at 2 units a frame. Frame 29 has covered 58
  // of the 60 units, so the action must still be running there.
  node->runAction(Speed::create(MoveBy::create(1, {60, 0}), 2));
  stepTo(15);
  EXPECT_FLOAT_EQ(node->getPositionX(), 30);
  stepTo(29);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  stepTo(30);
  EXPECT_FLOAT_EQ(node->getPositionX(), 60);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(SpeedTest, AChangeWhileRunningAppliesFromTheNextStep) {
  Node* node = addNode();
  auto* speed = Speed::create(MoveBy::create(1, {60, 0}), 1);
  node->runAction(speed);
  stepTo(15);
  EXPECT_FLOAT_EQ(node->getPositionX(), 15);
  speed->setSpeed(3);
  // Setting the speed does not move the node by itself. The new factor first shows in the next
  // step, which adds 3 units instead of 1.
  EXPECT_FLOAT_EQ(node->getPositionX(), 15);
  stepTo(16);
  EXPECT_FLOAT_EQ(node->getPositionX(), 18);
  stepTo(29);  // 45 frames of work left at 3 a step: done in the 15th step after the change
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  stepTo(30);
  EXPECT_FLOAT_EQ(node->getPositionX(), 60);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(SpeedTest, SpeedZeroPausesAndResumesWhereItStopped) {
  Node* node = addNode();
  auto* speed = Speed::create(MoveBy::create(1, {60, 0}), 1);
  node->runAction(speed);
  stepTo(10);
  speed->setSpeed(0);
  stepTo(40);
  EXPECT_FLOAT_EQ(node->getPositionX(), 10);
  // A step of no time must not count as the end of the action, or it would be removed and could
  // not resume.
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  speed->setSpeed(1);
  stepTo(41);
  EXPECT_FLOAT_EQ(node->getPositionX(), 11);
  // The 30 paused frames push the end from frame 60 to 90: 10 units before the pause and 50 after
  // it.
  stepTo(90);
  EXPECT_FLOAT_EQ(node->getPositionX(), 60);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(SpeedTest, APausedSequenceFiresNotEvenItsFirstInstant) {
  Node* node = addNode();
  // At normal speed "a" would fire on the first step. At speed 0 it has to wait for the first step
  // that carries time, which is frame 11. "b" then comes 6 running frames after frame 10.
  auto* speed = Speed::create(Sequence::create(mark("a"), DelayTime::create(0.1f), mark("b")), 0);
  node->runAction(speed);
  stepTo(10);
  EXPECT_TRUE(marks.empty());
  speed->setSpeed(1);
  stepTo(16);
  EXPECT_EQ(marks, (Marks{{"a", 11}, {"b", 16}}));
}

TEST_F(SpeedTest, AFastForwardedSequenceFiresEveryPartItPassesInOrder) {
  // 23 times: each frame covers 0.383 s of the sequence.
  Node* node = addNode();
  node->runAction(Speed::create(
      Sequence::create(DelayTime::create(0.1f), mark("a"), MoveBy::create(0.1f, {10, 0}), mark("b"),
                       DelayTime::create(0.5f), mark("c")),
      23));
  // The marks lie at 0.1, 0.2 and 0.7 s. Frame 1 reaches 0.383 s and passes the first two; frame 2
  // reaches 0.767 s and passes the third.
  stepTo(1);
  EXPECT_EQ(marks, (Marks{{"a", 1}, {"b", 1}}));
  // The move starts and ends inside one frame, yet its whole distance must be applied.
  EXPECT_FLOAT_EQ(node->getPositionX(), 10);
  stepTo(2);
  EXPECT_EQ(marks, (Marks{{"a", 1}, {"b", 1}, {"c", 2}}));
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(SpeedTest, NegativeSpeedsCountAsZero) {
  Node* node = addNode();
  auto* speed = Speed::create(MoveBy::create(1, {60, 0}), -2);
  // The negative factor is already 0 when read back, before the action runs, so the move neither
  // advances nor runs backwards.
  EXPECT_EQ(speed->getSpeed(), 0);
  node->runAction(speed);
  stepTo(10);
  EXPECT_FLOAT_EQ(node->getPositionX(), 0);
}

}  // namespace
