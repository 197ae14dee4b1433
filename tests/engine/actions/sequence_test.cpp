// Sequences and spawns on the frame time line: when each part starts, ends and fires.
#include <gtest/gtest.h>

#include <functional>

#include "actions_fixture.h"
#include "engine/actions/delay_time.h"
#include "engine/actions/fade_actions.h"
#include "engine/actions/move_actions.h"
#include "engine/actions/repeat.h"
#include "engine/actions/sequence.h"
#include "engine/actions/spawn.h"

using namespace engine;

namespace {

using actions_test::Marks;

// The expected numbers work out to 60 frames a second: 0.5 s is 30 frames and 0.1 s is 6. Frames
// count from 1, so a part that ends with the first step is done in frame 1.
class SequenceTest : public actions_test::ActionsTest {
 protected:
  // Runs `action` on a fresh node until it is done (or 200 frames) and returns the frame in
  // which it was done.
  int runToEnd(Node* node, Action* action) {
    node->runAction(action);
    // The frame limit keeps an action that never ends from hanging the test. It then returns 200,
    // which matches no expected frame in the table below.
    while (node->getNumberOfRunningActions() > 0 && frame < 200)
      step();
    return frame;
  }
};

TEST_F(SequenceTest, SpawnThenCallsAndDelayFollowTheFrameTimeline) {
  Node* node = addNode();
  // The move covers 2 units a frame for 30 frames and the fade takes 15. The spawn is over when
  // its longer part is, so the delay runs from frame 30 to 45.
  node->runAction(
      Sequence::create(Spawn::create(MoveBy::create(0.5f, {60, 0}), FadeTo::create(0.25f, 0)),
                       mark("after spawn"), DelayTime::create(0.25f), mark("after delay")));

  stepTo(7);
  EXPECT_FLOAT_EQ(node->getPositionX(), 14);
  EXPECT_EQ(node->getOpacity(), 136);  // 255 - 255 * 7 / 15
  stepTo(15);
  EXPECT_FLOAT_EQ(node->getPositionX(), 30);
  EXPECT_EQ(node->getOpacity(), 0);  // the fade ends half way through the spawn
  // The fade has been over since frame 15. A mark here would mean that the sequence moved on with
  // the shortest part instead of the longest.
  stepTo(29);
  EXPECT_TRUE(marks.empty());
  stepTo(30);
  EXPECT_FLOAT_EQ(node->getPositionX(), 60);
  EXPECT_EQ(marks, (Marks{{"after spawn", 30}}));
  stepTo(44);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  stepTo(45);
  EXPECT_EQ(marks, (Marks{{"after spawn", 30}, {"after delay", 45}}));
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  EXPECT_FLOAT_EQ(node->getPositionX(), 60);
}

TEST_F(SequenceTest, InstantPartsFireInTheFrameTheirTurnComes) {
  struct Case {
    const char* what;
    // A function rather than a ready action, so that each row's actions are created only when its
    // turn in the loop comes.
    std::function<FiniteTimeAction*()> build;
    Marks expected;
    int doneFrame;
  };
  const Case cases[] = {
      {"instants at the start fire on the first step",
       [&] { return Sequence::create(mark("a"), mark("b"), DelayTime::create(0.1f), mark("c")); },
       {{"a", 1}, {"b", 1}, {"c", 6}},
       6},
      {"an instant after an interval fires as the interval ends; the sequence ends with it",
       [&] { return Sequence::create(DelayTime::create(0.5f), mark("a")); },
       {{"a", 30}},
       30},
      {"zero-length parts in a row all fire in one step, in order",
       [&] {
         // The move and the second delay last no time, so they must not cost a frame: "c" still
         // fires in frame 6, not 7 or 8.
         return Sequence::create(DelayTime::create(0.1f), mark("a"), MoveBy::create(0, {5, 0}),
                                 mark("b"), DelayTime::create(0), mark("c"));
       },
       {{"a", 6}, {"b", 6}, {"c", 6}},
       6},
      {"nested sequences keep one time line",
       [&] {
         // The first inner sequence ends at frame 15 and "b" fires in that same frame. "c" follows
         // 15 frames later at 30, so passing from one inner sequence to the next adds no frame.
         return Sequence::create(Sequence::create(mark("a"), DelayTime::create(0.25f)),
                                 Sequence::create(mark("b"), DelayTime::create(0.25f), mark("c")));
       },
       {{"a", 1}, {"b", 15}, {"c", 30}},
       30},
      {"a sequence of instants only is done on its first step",
       [&] { return Sequence::create(mark("a"), mark("b")); },
       {{"a", 1}, {"b", 1}},
       1},
      {"a spawn fires its instant at once and its sequence in time",
       [&] {
         return Spawn::create(mark("a"), Sequence::create(DelayTime::create(0.1f), mark("b")));
       },
       {{"a", 1}, {"b", 6}},
       6},
      {"a spawn lasts as long as its longest part",
       [&] {
         // The parts last 6, 18 and 0 frames, and "b" waits for the 18.
         return Sequence::create(
             Spawn::create(DelayTime::create(0.1f), DelayTime::create(0.3f), mark("a")), mark("b"));
       },
       {{"a", 1}, {"b", 18}},
       18},
      {"a delay of less than a frame still ends in the next frame",
       [&] { return Sequence::create(DelayTime::create(0.001f), mark("a"), mark("b")); },
       {{"a", 1}, {"b", 1}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    marks.clear();
    // The expected frames count from each row's own start, so the counter goes back to 0 along
    // with the marks.
    frame = 0;
    Node* node = addNode();
    EXPECT_EQ(runToEnd(node, c.build()), c.doneFrame);
    EXPECT_EQ(marks, c.expected);
  }
}

TEST_F(SequenceTest, LaterPartsStartFromWhereTheEarlierOnesLeftTheNode) {
  Node* node = addNode();
  node->setPosition(10, 0);
  // Each part takes 15 frames: from 10 to 40, back to 0, then up by 20. The outcome depends on
  // when the second part reads its start position.
  node->runAction(Sequence::create(MoveBy::create(0.25f, {30, 0}), MoveTo::create(0.25f, {0, 0}),
                                   MoveBy::create(0.25f, {0, 20})));
  stepTo(15);
  EXPECT_FLOAT_EQ(node->getPositionX(), 40);
  stepTo(22);  // half way back from 40 (not from 10) towards 0, 7 of 15 steps
  // This gives about 21.33. Had the move back taken its start from 10, when the sequence began, x
  // would be about 5.33.
  EXPECT_NEAR(node->getPositionX(), 40 - 40 * 7 / 15.0f, 1e-4);
  stepTo(30);
  EXPECT_EQ(node->getPosition(), Vec2(0, 0));
  stepTo(45);
  EXPECT_EQ(node->getPosition(), Vec2(0, 20));
}

TEST_F(SequenceTest, TheFirstPartReadsTheNodeWhenTheSequenceStarts) {
  // Wrapping an action in a sequence does not change when its start state is taken.
  Node* alone = addNode();
  Node* wrapped = addNode();
  alone->runAction(MoveTo::create(0.5f, {60, 0}));
  wrapped->runAction(Sequence::create(MoveTo::create(0.5f, {60, 0})));
  // The nodes are moved after runAction but before the first step. A start read at runAction gives
  // x = 30 at frame 15, and one read at the first step gives 45. The test does not fix which it
  // is, only that both nodes agree.
  alone->setPosition(30, 0);
  wrapped->setPosition(30, 0);
  stepTo(15);
  EXPECT_EQ(alone->getPosition(), wrapped->getPosition());
}

TEST_F(SequenceTest, NullPartsAreLeftOut) {
  // The messages are written while the actions are being created, so the capture has to start
  // before both create calls.
  testing::internal::CaptureStderr();
  Sequence* sequence =
      Sequence::create(DelayTime::create(0.1f), static_cast<FiniteTimeAction*>(nullptr), mark("a"));
  Spawn* spawn = Spawn::create(static_cast<FiniteTimeAction*>(nullptr), mark("b"));
  const std::string diagnostics = testing::internal::GetCapturedStderr();
  EXPECT_EQ(diagnostics,
            "Sequence: a null action was left out\nSpawn: a null action was left out\n");
  EXPECT_EQ(sequence->getActionCount(), 2u);
  Node* node = addNode();
  // "b" comes before "a" although its spawn is listed second, because marks are recorded in the
  // order they fire.
  node->runAction(Spawn::create(sequence, spawn));
  stepTo(6);
  EXPECT_EQ(marks, (Marks{{"b", 1}, {"a", 6}}));
}

TEST_F(SequenceTest, StoppingASequenceStopsOnlyThePartThatIsRunning) {
  Node* node = addNode();
  Action* sequence = node->runAction(Sequence::create(MoveBy::create(0.5f, {30, 0}), mark("a")));
  // The move covers 1 unit a frame, so x is 10 here. Running on to frame 40 passes frame 30, where
  // the move would have ended and "a" would have fired.
  stepTo(10);
  node->stopAction(sequence);
  stepTo(40);
  EXPECT_FLOAT_EQ(node->getPositionX(), 10);
  EXPECT_TRUE(marks.empty());
}

}  // namespace
