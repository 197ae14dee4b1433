// The lesson's step loop: which records a move plays, what the scene shows when a step ends,
// the progress bar from the second step on, titles kept or dropped in, refusals while a step
// may not be left, an empty lesson, and the encouragement timer.
#include <gtest/gtest.h>

#include "app/parameters.h"
#include "engine/core/director.h"
#include "engine/core/ref_ptr.h"
#include "engine/input/key_input.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "game/modelling/modelling_fixture.h"
#include "lesson/current_animal_config.h"

namespace modelling_test {
namespace {

using StepLoopTest = ModellingTest;

// A group is a run of auto steps closed by a stop. In "SaS" step 0 is one group and steps 1 and 2
// are the next, so a next from step 0 runs on to step 2. The built counts tell a replay from a
// first play, which the index alone cannot.
struct WalkCase {
  const char* name;
  const char* kinds;  // 'S' a stop, 'a' an auto step
  const char* moves;  // 'n' next (after the step ended), 'p' previous (after it ended),
                      // 'q' previous while the step still plays
  int index;          // the player's step after the moves
  bool prevShown;     // the previous button, once the last move's step has ended
  // Records built per step, in order.
  std::vector<int> built;
};

class Walks : public StepLoopTest, public ::testing::WithParamInterface<WalkCase> {};

// For "SaS" with "np": opening the lesson builds step 0, 'n' waits for its end and builds steps 1
// and 2, and 'p' waits for the stop to end and builds both again, giving {1, 2, 2}.
TEST_P(Walks, EachMovePlaysItsGroupAndEndsAtAStop) {
  const WalkCase& c = GetParam();
  std::vector<StepPlan> plans;
  for (const char* k = c.kinds; *k; ++k)
    plans.push_back({"BODY", *k == 'S', 0.5f});
  openLesson(plans);
  for (const char* move = c.moves; *move; ++move) {
    // 'q' skips this wait, so playPrev() meets a step in progress and goes further back instead of
    // replaying. In "SaSS" with "nnq" step 3 is left half played and step 2 is built a second
    // time, while step 1 stays at one.
    if (*move != 'q') finishStep();
    if (*move == 'n') clay->playNext();
    if (*move == 'p' || *move == 'q') clay->playPrev();
  }
  // Checked before the last finishStep(): the player already stands at the group's stop while the
  // group is still playing.
  EXPECT_EQ(clay->getPlayer().currentIndex, c.index);
  EXPECT_TRUE(clay->isStepPlaying());
  // finishStep() gives up silently at its time limit, so the check after it is what fails for a
  // step that does not end.
  finishStep();
  EXPECT_FALSE(clay->isStepPlaying());
  EXPECT_EQ(clay->getPrevButton()->isVisible(), c.prevShown);
  for (size_t i = 0; i < c.built.size(); ++i)
    EXPECT_EQ(step(i)->built, c.built[i]) << "step " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Lessons, Walks,
    ::testing::Values(
        WalkCase{"FirstStepAtOnce", "SSS", "", 0, true, {1, 0, 0}},
        WalkCase{"NextPlaysTheAutoStepAndItsStop", "SaS", "n", 2, true, {1, 1, 1}},
        WalkCase{"PreviousAfterTheEndReplaysTheGroup", "SaS", "np", 2, true, {1, 2, 2}},
        WalkCase{"PreviousWhilePlayingGoesToTheGroupBefore", "SaSS", "nnq", 2, true, {1, 1, 2, 1}},
        WalkCase{"BackToTheFirstStep", "SSS", "nq", 0, true, {2, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StepLoopTest, AStepEndShowsTheFinalStatePulsesNextAndWaits) {
  openLesson({{"BODY", true, 1.0f}, {"BODY", true, 1.0f}});
  EXPECT_TRUE(clay->isStepPlaying());
  EXPECT_NE(clay->getStepAction(), nullptr);
  EXPECT_EQ(clay->getNextButton()->getNumberOfRunningActions(), 0u);
  // 66 frames, a little past the one second the step lasts.
  runFor(1.1);
  ASSERT_FALSE(clay->isStepPlaying());
  ASSERT_NE(clay->getFigure(), nullptr);
  // The expected frame and piece names come from ScriptedStep::getFinalState() for index 0, so a
  // match shows that the scene took the step's final state and not its last animated one.
  EXPECT_EQ(clay->getFigure()->getSpriteFrame(),
            engine::SpriteFrameCache::getInstance().getSpriteFrameByName("figure0.png"));
  EXPECT_EQ(clay->getFigure()->getPosition(), CurrentAnimalConfig::instance->position);
  EXPECT_FLOAT_EQ(clay->getFigure()->getScale(), kTextureScale);
  ASSERT_EQ(clay->getCurrentParts().size(), 1u);
  EXPECT_EQ(clay->getCurrentParts()[0]->frameName, "piece0.png");
  EXPECT_EQ(clay->getCurrentParts()[0]->getPosition(),
            Parameters::getPositionForFigureComponent(0, 1, ""));
  EXPECT_EQ(clay->getCurrentParts()[0]->getName(), "PART");
  EXPECT_EQ(clay->getNextButton()->getNumberOfRunningActions(), 1u) << "next pulses";
  // The index counts records within the group; this group has one record, so it reads 0.
  EXPECT_EQ(Clay::stepPieceIndex, 0);
}

// With one step the first stop is also the last, so there is nothing for the next button to invite
// to. The test then goes into the final scene twice, to show that coming back leaves the lesson
// usable.
TEST_F(StepLoopTest, TheLastStepEndsWithoutPulsingAndNextOpensTheFinalScene) {
  openLesson({{"BODY", true, 0.5f}});
  finishStep();
  EXPECT_EQ(clay->getNextButton()->getNumberOfRunningActions(), 0u);
  clay->playNext();
  EXPECT_TRUE(clay->isFinished());
  // The push is requested by playNext(), and the frame lets the director carry it out before the
  // trace is read.
  frames(1);
  EXPECT_EQ(runningScene(), "FinalScene");
  EXPECT_EQ(finalScenesPushed(), 1);
  engine::KeyInput::released(engine::EventKeyboard::KeyCode::KEY_BACK);
  frames(2);
  EXPECT_EQ(director->getRunningScene(), clayScene) << "the back key leaves the final scene";
  EXPECT_FALSE(clay->isFinished()) << "and makes the lesson responsive again";
  // A real tap and not a playNext() call, so the return is shown to revive touch input as well.
  // finalScenesPushed() counts from the start of the test, hence 2.
  tap(nextPoint());
  frames(2);
  EXPECT_EQ(finalScenesPushed(), 2) << "next at the last step finishes again";
}

// With no steps there is nothing to play or wait for, so the lesson is finished as soon as it is
// loaded. The back key must still lead to the lesson's own scene, which lies under the final one.
TEST_F(StepLoopTest, AnEmptyLessonGoesStraightToTheFinalScene) {
  openLesson({});
  EXPECT_TRUE(clay->isFinished());
  frames(1);
  EXPECT_EQ(runningScene(), "FinalScene") << "over the lesson, once the lesson is on screen";
  EXPECT_EQ(finalScenesPushed(), 1);
  engine::KeyInput::released(engine::EventKeyboard::KeyCode::KEY_BACK);
  frames(2);
  EXPECT_EQ(director->getRunningScene(), clayScene);
}

TEST_F(StepLoopTest, AScriptThatCannotBeReadGoesStraightToTheFinalScene) {
  const std::string out = stdoutOf([&] { openScriptedLesson(); });
  // Counting the message, not just finding it, also catches a script that is read twice.
  EXPECT_EQ(countOf(out, "Error parsing 3"), 1);
  ASSERT_NE(clay, nullptr);
  EXPECT_TRUE(clay->isFinished());
}

// Progress is the step's index over the last index: step 1 of three gives 1 / 2 = 0.5. The sound
// count is checked next to visibility because a replay must hide the bar without playing the sound
// again.
TEST_F(StepLoopTest, TheProgressBarMovesOnlyFromTheSecondStepOn) {
  openLesson({{"BODY", true, 0.2f}, {"BODY", true, 0.2f}, {"BODY", true, 0.2f}});
  finishStep();
  EXPECT_EQ(playedCount("SOUND_DESIGN/Progress1"), 0) << "the first step leaves the bar alone";
  EXPECT_FALSE(clay->getStatusBar()->isVisible());
  clay->playNext();
  EXPECT_TRUE(clay->getStatusBar()->isVisible());
  EXPECT_EQ(playedCount("SOUND_DESIGN/Progress1"), 1);
  // Three seconds outlast both the 0.2 s step and the bar's own animation, so the value read is
  // the settled one.
  runFor(3);
  EXPECT_FLOAT_EQ(clay->getStatusBar()->getProgress(), 0.5f) << "step 1 of 0 … 2";
  clay->playPrev();  // back from a finished step replays it, silently
  EXPECT_FALSE(clay->getStatusBar()->isVisible());
  EXPECT_EQ(playedCount("SOUND_DESIGN/Progress1"), 1);
  runFor(3);
  EXPECT_FLOAT_EQ(clay->getStatusBar()->getProgress(), 0.5f);
}

struct TitleCase {
  const char* name;
  const char* second;  // part type of the second step; the first is "BODY"
  bool same;
};

class Titles : public StepLoopTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(Titles, TheSamePartKeepsItsTitleAnotherOneDropsIn) {
  const TitleCase& c = GetParam();
  // The second step lasts 2 s so that it is still playing when the title is checked 1.3 s after
  // the move.
  openLesson({{"BODY", true, 0.2f}, {c.second, true, 2.0f}});
  // Held here: a title that is taken down is released by the scene.
  const engine::RefPtr<Title> first(clay->getPartTitle());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getParent(), clay);
  finishStep();
  clay->playNext();
  Title* second = clay->getPartTitle();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(clay->getPartTitleKey(), c.second);
  // The old title is still retained here, so a new one cannot have been given its address and the
  // pointer comparison is reliable.
  EXPECT_EQ(second == first.get(), c.same);
  if (c.same) {
    EXPECT_EQ(second->getPosition(), second->getHomePosition());
    EXPECT_FLOAT_EQ(second->getRotation(), 0);
  } else {
    EXPECT_EQ(first->getParent(), nullptr) << "the old title is taken down";
    // No frame has run since playNext(), so this is the drop's starting pose: 100 units above home
    // and tilted by 30 degrees. The looser checks after 1.3 s allow for an animation that has
    // nearly or just settled.
    EXPECT_EQ(second->getPosition(), second->getHomePosition() + engine::Vec2(0, 100));
    EXPECT_FLOAT_EQ(second->getRotation(), -30);
    runFor(1.3);
    EXPECT_NEAR(second->getPosition().y, second->getHomePosition().y, 0.5);
    EXPECT_NEAR(second->getRotation(), 0, 0.5);
  }
}

INSTANTIATE_TEST_SUITE_P(Parts, Titles,
                         ::testing::Values(TitleCase{"SamePart", "BODY", true},
                                           TitleCase{"AnotherPart", "HEAD", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain function pointer is enough, since the lambdas below capture nothing.
struct RefusalCase {
  const char* name;
  void (*ask)(ModellingTest&, Clay*);
};

// tap(), nextPoint() and remote() are protected in ModellingTest, so the case lambdas reach them
// through these public wrappers. Their downcast holds because the test object passed in is a
// Refusals.
class Refusals : public StepLoopTest, public ::testing::WithParamInterface<RefusalCase> {
 public:
  void tapNext() { tap(nextPoint()); }
  void remoteNext() { remote(11); }
};

// The same request is made twice, first refused and then accepted. Without the second half, a
// request that did nothing at all would pass as a refusal. The first step lasts 5 s, so both
// requests fall while it plays.
TEST_P(Refusals, AStepThatMayNotBeLeftIgnoresNext) {
  openLesson({{"BODY", true, 5.0f}, {"BODY", true, 1.0f}});
  step(0)->skippable = false;
  GetParam().ask(*this, clay);
  EXPECT_EQ(clay->getPlayer().currentIndex, 0);
  // The count shows that the refused step was not even prepared, which the index alone would not
  // tell.
  EXPECT_EQ(step(1)->built, 0);
  step(0)->skippable = true;
  GetParam().ask(*this, clay);
  EXPECT_EQ(clay->getPlayer().currentIndex, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Refusals,
    ::testing::Values(RefusalCase{"PlayNext", [](ModellingTest&, Clay* c) { c->playNext(); }},
                      RefusalCase{"NextButton", [](ModellingTest& t,
                                                   Clay*) { static_cast<Refusals&>(t).tapNext(); }},
                      RefusalCase{"Remote", [](ModellingTest& t,
                                               Clay*) { static_cast<Refusals&>(t).remoteNext(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The waits land half a second either side of each deadline. Counted from the step's end, the
// checks fall at 119.5, 120.5, 179.5 and 180.5 s, and the count goes 0, 1, 1, 2.
TEST_F(StepLoopTest, EncouragementAfter120SecondsThenEvery60UntilTheNextStep) {
  openLesson({{"BODY", true, 0.5f}, {"BODY", true, 0.5f}});
  finishStep();
  const auto encouragements = [&] { return playedCount("EN/encouragement"); };
  runFor(119.5);
  EXPECT_EQ(encouragements(), 0);
  runFor(1);
  EXPECT_EQ(encouragements(), 1) << "120 s after the step ended";
  runFor(59);
  EXPECT_EQ(encouragements(), 1);
  runFor(1);
  EXPECT_EQ(encouragements(), 2) << "and 60 s after that";
  clay->playNext();
  // The new step takes 0.5 s, so its first encouragement is due 120.5 s after playNext(). A timer
  // left over from the step before would have fired about 59.5 s after the move and made the count
  // 3 here.
  runFor(119);
  EXPECT_EQ(encouragements(), 2) << "the next step's wait starts afresh at 120 s";
  runFor(2);
  EXPECT_EQ(encouragements(), 3);
}

// An auto step and a stop form one group of two shaping records, so the change of hands happens
// without a move. stepPieceIndex follows the record being played, 0 then 1, and is back at 0 when
// the group ends.
TEST_F(StepLoopTest, ShapingRecordsPutTheirHandsOnTheLayerAndTakeThemOffWhenDone) {
  openLesson({{"BODY", false, 0.5f, true}, {"BODY", true, 0.5f, true}});
  engine::Node* firstHands = clay->getCurrentHands();
  ASSERT_NE(firstHands, nullptr);
  EXPECT_EQ(firstHands->getParent(), clay);
  EXPECT_EQ(Clay::stepPieceIndex, 0);
  // Each record lasts 0.5 s, so 0.6 s is just into the second one.
  runFor(0.6);
  EXPECT_EQ(Clay::stepPieceIndex, 1);
  EXPECT_EQ(firstHands->getParent(), nullptr) << "the first record's hands are done";
  ASSERT_NE(clay->getCurrentHands(), nullptr);
  EXPECT_NE(clay->getCurrentHands(), firstHands);
  finishStep();
  EXPECT_EQ(Clay::stepPieceIndex, 0);
  EXPECT_EQ(clay->getCurrentHands(), nullptr);
}

}  // namespace
}  // namespace modelling_test
