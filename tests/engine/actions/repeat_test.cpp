// Repeat and RepeatForever: loop counts, restarting the inner action, and loop boundaries
// that stay on multiples of the inner duration however many loops run.
#include <gtest/gtest.h>

#include <cmath>

#include "actions_fixture.h"
#include "engine/actions/delay_time.h"
#include "engine/actions/move_actions.h"
#include "engine/actions/repeat.h"
#include "engine/actions/sequence.h"

using namespace engine;

namespace {

using actions_test::Marks;

class ActionRepeatTest : public actions_test::ActionsTest {
 protected:
  // The frames in which the mark "loop" fired.
  std::vector<int> loopFrames() const {
    std::vector<int> result;
    for (const auto& m : marks)
      result.push_back(m.second);
    return result;
  }
};

TEST_F(ActionRepeatTest, RunsTheInnerActionTheGivenNumberOfTimesRestartingItEachLoop) {
  Node* node = addNode();
  node->runAction(Repeat::create(MoveBy::create(0.1f, {10, 0}), 3));
  stepTo(6);
  EXPECT_FLOAT_EQ(node->getPositionX(), 10);
  stepTo(9);
  EXPECT_FLOAT_EQ(node->getPositionX(), 15);  // the second loop moves on from 10
  stepTo(17);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  stepTo(18);
  EXPECT_FLOAT_EQ(node->getPositionX(), 30);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  stepTo(30);
  EXPECT_FLOAT_EQ(node->getPositionX(), 30);
}

TEST_F(ActionRepeatTest, LoopCountsOfInstantAndIntervalActions) {
  struct Case {
    const char* what;
    float delay;  // before the mark inside each loop; 0 for a loop of the mark alone
    unsigned times;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"zero times does nothing", 0.1f, 0, {}},
      {"an instant repeated fires every time on the first step", 0, 4, {1, 1, 1, 1}},
      {"several short loops end within one frame", 0.01f, 5, {1, 2, 2, 3, 3}},
      {"a loop and a half per frame carries the rest over", 0.025f, 6, {2, 3, 5, 6, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    marks.clear();
    frame = 0;
    Node* node = addNode();
    FiniteTimeAction* loop = c.delay > 0 ? static_cast<FiniteTimeAction*>(Sequence::create(
                                               DelayTime::create(c.delay), mark("loop")))
                                         : mark("loop");
    node->runAction(Repeat::create(loop, c.times));
    stepTo(20);
    EXPECT_EQ(loopFrames(), c.expected);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  }
}

TEST_F(ActionRepeatTest, AHundredLoopsDoNotDrift) {
  // 0.025 s is a frame and a half: each loop that dropped the time left over at its end
  // would take two frames, and a hundred loops would end at frame 200 instead of 150.
  Node* node = addNode();
  node->runAction(Repeat::create(Sequence::create(DelayTime::create(0.025f), mark("loop")), 100));
  stepTo(149);
  EXPECT_EQ(marks.size(), 99u);
  stepTo(150);
  ASSERT_EQ(marks.size(), 100u);
  for (size_t k = 0; k < marks.size(); ++k)  // loop k + 1 ends at 1.5 (k + 1) frames
    EXPECT_EQ(marks[k].second, static_cast<int>(std::ceil(1.5 * (k + 1)))) << "loop " << k + 1;
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionRepeatTest, InstantsAtTheStartOfALoopFireWhenThePreviousLoopEnds) {
  Node* node = addNode();
  node->runAction(Repeat::create(Sequence::create(mark("start"), DelayTime::create(0.5f)), 3));
  stepTo(90);
  EXPECT_EQ(marks, (Marks{{"start", 1}, {"start", 30}, {"start", 60}}));
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionRepeatTest, RepeatForeverKeepsItsRhythmOverAThousandLoops) {
  Node* node = addNode();
  node->runAction(RepeatForever::create(Sequence::create(
      MoveBy::create(0.15f, {9, 0}), MoveBy::create(0.15f, {-9, 0}), mark("loop"))));
  stepTo(9);
  EXPECT_FLOAT_EQ(node->getPositionX(), 9);
  stepTo(18 * 1000);
  ASSERT_EQ(marks.size(), 1000u);
  EXPECT_EQ(marks.front().second, 18);
  EXPECT_EQ(marks.back().second, 18 * 1000);
  EXPECT_NEAR(node->getPositionX(), 0, 1e-3);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  node->stopAllActions();
  stepTo(18 * 1000 + 5);
  EXPECT_EQ(marks.size(), 1000u);
}

TEST_F(ActionRepeatTest, RepeatForeverOfAnInstantFiresOnceAStep) {
  Node* node = addNode();
  node->runAction(RepeatForever::create(mark("tick")));
  stepTo(3);
  EXPECT_EQ(marks, (Marks{{"tick", 1}, {"tick", 2}, {"tick", 3}}));
}

TEST_F(ActionRepeatTest, ASequenceMayEndInAnEndlessLoop) {
  Node* node = addNode();
  node->runAction(Sequence::create(
      DelayTime::create(0.5f),
      RepeatForever::create(Sequence::create(DelayTime::create(0.25f), mark("loop")))));
  stepTo(90);
  EXPECT_EQ(loopFrames(), (std::vector<int>{45, 60, 75, 90}));
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionRepeatTest, NullInnerActionsGiveNull) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
  EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Repeat: no action to repeat\nRepeatForever: no action to repeat\n");
}

}  // namespace
