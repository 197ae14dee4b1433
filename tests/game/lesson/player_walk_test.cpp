// The player's walks: which steps a forward or backward move plays, from which state each is
// built, and where the move leaves the player.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/parameters.h"
#include "engine/actions/actions.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "game/lesson/lesson_fixture.h"
#include "lesson/action_node.h"
#include "lesson/current_animal_config.h"
#include "lesson/player.h"

namespace lesson_test {
namespace {

// A step that notes the state it was built from: "B<A.png" is step B built after step A,
// "A<white.png*" step A built from the start state (after a Disappearance or none).
class NotingStep : public PlayerNode {
 public:
  NotingStep(char name, bool stop) : name(name), stop(stop) {}
  // Only partType is filled and the other fields keep their defaults, so describe can compare
  // whole moves as text. The images are joined without a separator, which stays readable because
  // getFinalState leaves just one.
  PNode getPNode(const GPNode& before) override {
    PNode record;
    record.partType = std::string(1, name) + "<";
    for (const std::string& image : before.state.images)
      record.partType += image;
    if (before.afterDisappearance) record.partType += "*";
    return record;
  }
  // The single image carries the step's own name, so the next step's record shows which step
  // handed its state on, not merely that some state arrived.
  FinalState getFinalState() const override {
    return {{std::string(1, name) + ".png"}, "white.png", ""};
  }
  // A stop ends the group that a move plays; an auto step lets the group run on into the step
  // after it.
  bool autoPlayNext() const override { return !stop; }
  bool canSkip() const override { return true; }

 private:
  char name;
  bool stop;
};

// "SAS": step A a stop, B auto, C a stop.
Player playerOf(const std::string& kinds) {
  std::vector<std::unique_ptr<PlayerNode>> steps;
  // Names follow the position, so index 0 is A and index 3 is D. Any kind other than 'S' makes an
  // auto step, and an empty string makes a player with no steps.
  for (size_t i = 0; i < kinds.size(); ++i)
    steps.push_back(std::make_unique<NotingStep>(static_cast<char>('A' + i), kinds[i] == 'S'));
  return Player(std::move(steps));
}

std::string describe(const std::vector<PNode>& records) {
  std::string text;
  for (const PNode& record : records)
    text += (text.empty() ? "" : " ") + record.partType;
  return text;
}

struct WalkCase {
  const char* name;
  const char* kinds;
  // "n" playNext, "t" playPrev(true), "f" playPrev(false); the last move is the one checked.
  const char* moves;
  const char* records;
  int index;
};

// The fixture atlas holds every image the noting steps name.
class WalkTest : public LessonTest {
 protected:
  void SetUp() override {
    LessonTest::SetUp();
    // Ten names cover the longest kinds string in the tables, "SAASAASAAS"; a longer one would
    // need more frames here.
    for (char name = 'A'; name <= 'J'; ++name)
      addFrame(std::string(1, name) + ".png");
  }
};

class Walks : public WalkTest, public ::testing::WithParamInterface<WalkCase> {};

// For "SASAS" with "nnnf" the three playNext calls end at 0, 2 and 4, then playPrev(false) goes
// back a group: it replays C from the state B left and ends at 2. With 't' as the last move,
// playPrev(true) replays D and E and stays at 4. Where no group lies before, as in "AAS" with
// "nf", playPrev(false) replays the first group from the start state.
TEST_P(Walks, PlayTheGroupFromTheStateBeforeIt) {
  const WalkCase& c = GetParam();
  Player player = playerOf(c.kinds);
  std::vector<PNode> records;
  // Each move overwrites records, so the moves before the last only bring the player to the
  // position the case is about.
  for (const char* move = c.moves; *move; ++move)
    records = *move == 'n' ? player.playNext() : player.playPrev(*move == 't');
  EXPECT_EQ(describe(records), c.records);
  EXPECT_EQ(player.currentIndex, c.index);
}

// A–E: A stop, B auto, C stop, D auto, E stop. 0–9 (A–J): stops at 0, 3, 6 and 9.
INSTANTIATE_TEST_SUITE_P(
    StopCases, Walks,
    ::testing::Values(
        WalkCase{"FirstNextPlaysAFromTheStart", "SASAS", "n", "A<white.png*", 0},
        WalkCase{"SecondNextPlaysBThenC", "SASAS", "nn", "B<A.png C<B.png", 2},
        WalkCase{"ThirdNextPlaysDThenE", "SASAS", "nnn", "D<C.png E<D.png", 4},
        WalkCase{"PrevTrueAtEReplaysDAndE", "SASAS", "nnnt", "D<C.png E<D.png", 4},
        WalkCase{"PrevFalseAtEReplaysC", "SASAS", "nnnf", "C<B.png", 2},
        WalkCase{"PrevFalseAtCReplaysAFromTheStart", "SASAS", "nnf", "A<white.png*", 0},
        WalkCase{"PrevTrueAtAReplaysA", "SASAS", "nt", "A<white.png*", 0},
        WalkCase{"PrevFalseAtSixStopsItsScanAtOne", "SAASAASAAS", "nnnf", "C<B.png D<C.png", 3},
        WalkCase{"PrevTrueAtSixReplaysFourToSix", "SAASAASAAS", "nnnt", "E<D.png F<E.png G<F.png",
                 6},
        WalkCase{"AnAutoStartRunsToTheFirstStop", "AAS", "n", "A<white.png* B<A.png C<B.png", 2},
        WalkCase{"PrevFalseFromTheFirstGroupReplaysIt", "AAS", "nf", "A<white.png* B<A.png C<B.png",
                 2}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return info.param.name; });

struct AskCase {
  const char* kinds;
  const char* moves;
  bool canNext;
  bool canPrevFalse;
  bool canPrevTrue;
};

class Asking : public WalkTest, public ::testing::WithParamInterface<AskCase> {};

// canPrev(false) turns true once a group lies before the current one: for "SASAS" it is false at
// index 0 and true at index 2. canPrev(true) is true in every row, even before the first move and
// for a player without steps.
TEST_P(Asking, CanNextAndCanPrevFollowTheIndex) {
  const AskCase& c = GetParam();
  Player player = playerOf(c.kinds);
  for (const char* move = c.moves; *move; ++move)
    *move == 'n' ? player.playNext() : player.playPrev(*move == 't');
  EXPECT_EQ(player.canNext(), c.canNext);
  EXPECT_EQ(player.canPrev(false), c.canPrevFalse);
  EXPECT_EQ(player.canPrev(true), c.canPrevTrue);
}

// In the "SASAA" row two moves end on C at index 2. D and E still follow, yet canNext is expected
// to be false, because neither of them is a stop.
INSTANTIATE_TEST_SUITE_P(Positions, Asking,
                         ::testing::Values(AskCase{"SASAS", "", true, false, true},
                                           AskCase{"SASAS", "n", true, false, true},
                                           AskCase{"SASAS", "nn", true, true, true},
                                           AskCase{"SASAS", "nnn", false, true, true},
                                           AskCase{"SASAA", "nn", false, true, true},
                                           AskCase{"", "", false, false, true}),
                         RowName());

TEST_F(WalkTest, MovesAgainstTheirPreconditionStayInsideTheSteps) {
  Player empty = playerOf("");
  // Without steps both moves return no records and leave currentIndex at its start value, so a
  // caller that did not ask canNext or canPrev gets an empty group.
  EXPECT_TRUE(empty.playNext().empty());
  EXPECT_TRUE(empty.playPrev(false).empty());
  EXPECT_EQ(empty.currentIndex, -1);

  Player trailing = playerOf("SA");  // the auto step at the end has no stop after it
  trailing.playNext();
  // With no stop to end it, the group runs to the last step, and the index stays at 1 instead of
  // passing the end.
  EXPECT_EQ(describe(trailing.playNext()), "B<A.png");
  EXPECT_EQ(trailing.currentIndex, 1);
}

// The real steps: an Action sees "after a Disappearance" only right after one.
TEST_F(LessonTest, AnActionRightAfterADisappearanceStartsFromWhite) {
  for (const char* frame : {"a0.png", "b0.png", "f1.png"})
    addFrame(frame);
  // None of the steps in this script sets autoNext, so each playNext below returns a group of its
  // own and at(0) is its record.
  const std::string a0 = "<Action><Conversion><img src=\"a0.png\"/></Conversion></Action>";
  const std::string b0 = "<Action><Conversion><img src=\"b0.png\"/></Conversion></Action>";
  writeScript("<Figure><Part>" + a0 +
              "<Disappearance><Component><img src=\"f1.png\"/></Component></Disappearance>" + a0 +
              b0 + "</Part></Figure>");
  Player player;
  ASSERT_EQ(player.steps.size(), 4u);

  // The held piece's bottom layer is the component's image before the step.
  const auto firstLayer = [](const PNode& record) {
    const auto* held = dynamic_cast<AlphaSprite*>(record.hands->getPartNode()->getChildren().at(0));
    return held->layers.at(0)->frameName;
  };
  EXPECT_EQ(firstLayer(player.playNext().at(0)), "white.png");  // after the start
  // The joining still shows the state it starts from: the one piece left by the first Action, and
  // white.png as the figure because nothing has been joined yet.
  const PNode joined = player.playNext().at(0);
  EXPECT_TRUE(joined.isDisappearance);
  ASSERT_EQ(joined.previousSprites.size(), 1u);
  EXPECT_EQ(joined.previousSprites[0]->layers.at(0)->frameName, "a0.png");
  EXPECT_EQ(joined.figure->getSpriteFrame(),
            engine::SpriteFrameCache::getInstance().getSpriteFrameByName("white.png"));

  // A joining leaves no loose images but does change the figure, so the same a0 Action now starts
  // from white, with nothing beside the figure and with f1.png as the figure.
  const PNode afterJoin = player.playNext().at(0);
  EXPECT_EQ(firstLayer(afterJoin), "white.png");
  EXPECT_TRUE(afterJoin.previousSprites.empty());
  EXPECT_EQ(afterJoin.figure->getSpriteFrame(),
            engine::SpriteFrameCache::getInstance().getSpriteFrameByName("f1.png"));

  const PNode afterAction = player.playNext().at(0);
  EXPECT_EQ(firstLayer(afterAction), "a0.png");
  ASSERT_EQ(afterAction.previousSprites.size(), 1u);
  EXPECT_EQ(afterAction.previousSprites[0]->getScale(), kTextureScale);
}

TEST_F(LessonTest, TheFigureOfTheStateBeforeStandsWhereTheCharacterSays) {
  addFrame("a0.png");
  writeScript(
      "<Figure><Part><Action><Conversion><img src=\"a0.png\"/></Conversion></Action></Part>"
      "</Figure>");
  CurrentAnimalConfig::instance->position = {1100, 300};
  CurrentAnimalConfig::instance->anchor = {0.5f, 0};
  Player player;
  const PNode record = player.playNext().at(0);
  ASSERT_TRUE(record.figure);
  EXPECT_EQ(record.figure->getPosition(), engine::Vec2(1100, 300));
  EXPECT_EQ(record.figure->getAnchorPoint(), engine::Vec2(0.5f, 0));
  EXPECT_EQ(record.figure->getScale(), kTextureScale);
  ASSERT_EQ(record.previousSprites.size(), 1u);
  EXPECT_EQ(record.previousSprites[0]->getPosition(),
            Parameters::getPositionForFigureComponent(0, 1, ""));
}

// Frames read with the script but gone when the step plays leave empty sprites, not a crash.
TEST_F(LessonTest, FramesMissingWhenPlayedLeaveEmptySprites) {
  addFrame("a0.png");
  addFrame("f1.png");
  writeScript(
      "<Figure><Part><Action><Conversion><img src=\"a0.png\"/></Conversion></Action>"
      "<Disappearance><Component type=\"a\"><img src=\"f1.png\"/></Component></Disappearance>"
      "<Action><Conversion><img src=\"a0.png\"/></Conversion></Action></Part></Figure>");
  // The player has to read the script while the frames are still loaded: a step naming an unloaded
  // frame is left out at reading, and there would not be three steps to play.
  Player player;
  ASSERT_EQ(player.steps.size(), 3u);
  engine::SpriteFrameCache::getInstance().removeSpriteFrameByName("white.png");
  engine::SpriteFrameCache::getInstance().removeSpriteFrameByName("a0.png");

  ::testing::internal::CaptureStdout();
  // The three records are built inside the capture, because the diagnostics are printed while a
  // step builds its record.
  const PNode shaping = player.playNext().at(0);
  const PNode joining = player.playNext().at(0);
  const PNode last = player.playNext().at(0);
  const std::string output = ::testing::internal::GetCapturedStdout();

  const auto* held = dynamic_cast<AlphaSprite*>(shaping.hands->getPartNode()->getChildren().at(0));
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(held->layers.empty());
  EXPECT_FALSE(shaping.figure);
  // The number of earlier sprites follows the images in the state, not the frames found, so a
  // missing frame leaves a sprite without layers in its place.
  ASSERT_EQ(joining.previousSprites.size(), 1u);
  EXPECT_TRUE(joining.previousSprites[0]->layers.empty());
  EXPECT_TRUE(joining.action);
  ASSERT_TRUE(last.figure);  // f1.png is still there
  EXPECT_NE(output.find("Lesson: figure frame \"white.png\" is not loaded"), std::string::npos)
      << output;
  EXPECT_NE(output.find("Lesson: frame \"a0.png\" is not loaded"), std::string::npos) << output;
  EXPECT_EQ(output.rfind("Lesson:", 0), 0u) << output;

  run(joining.action);
  stepTo(120);  // the joining runs without its figure
}

// The whole road of a small lesson, as the modelling scene plays it: each group's records shown
// and their actions run one after another until the group ends.
TEST_F(LessonTest, ALessonPlaysThroughToItsEnd) {
  for (const char* frame : {"a0.png", "a1.png", "b0.png", "b1.png", "f1.png", "f2.png", "g0.png"})
    addFrame(frame);
  writeScript(
      "<Figure><Part type=\"BODY\">"
      "<Action type=\"roll/30\" autoNext=\"true\" alphaTimeForCopy=\"0.3\" offsetX=\"40\">"
      "<Conversion><img src=\"a0.png\"/><img src=\"a1.png\"/><alphaTime>0.5</alphaTime>"
      "</Conversion><Audio><EN text=\"[hello]\"/></Audio></Action>"
      "<Action type=\"EMPTY\" handMirroring=\"true\" handRotate=\"20\" alphaTimeForCopy=\"0.2\">"
      "<Conversion><img src=\"b0.png\"/><img src=\"b1.png\"/><alphaTime>0.4</alphaTime>"
      "</Conversion></Action>"
      "<Disappearance rotate=\"true\"><Component type=\"b\" time=\"0.4\" interval=\"0.1\" "
      "pauseAfterFrame=\"1\"><img src=\"f1.png\"/><img src=\"f2.png\"/></Component>"
      "<Component type=\"a\" time=\"0.4\" joke=\"true\"><img src=\"f2.png\"/></Component>"
      "</Disappearance></Part>"
      "<Part type=\"HEAD\"><Action><Conversion><img src=\"g0.png\"/></Conversion></Action></Part>"
      "</Figure>");
  Player player;
  // autoNext on the first Action ties it to the second, so the four steps form three groups: both
  // Actions of BODY, the joining, and the Action of HEAD.
  ASSERT_EQ(player.steps.size(), 4u);

  std::vector<size_t> groupSizes;
  std::vector<PNode> last;
  while (player.canNext()) {
    const std::vector<PNode> records = player.playNext();
    groupSizes.push_back(records.size());
    std::vector<engine::FiniteTimeAction*> actions;
    for (const PNode& record : records) {
      if (record.hands) stage->addChild(record.hands);
      for (const auto& sprite : record.newSprites)
        stage->addChild(sprite);
      for (const auto& sprite : record.previousSprites)
        if (!sprite->getParent()) stage->addChild(sprite);
      if (record.figure) stage->addChild(record.figure);
      actions.push_back(record.action);
    }
    // One sequence plays the group's actions in record order, which is why they are collected
    // first and run only after the nodes of the whole group are on the stage.
    run(engine::Sequence::create(actions));
    // The bound of 600 frames turns an action that never finishes into a failed check with the
    // group's number instead of a hanging test.
    while (stage->getNumberOfRunningActions() > 0 && frame < 600)
      step();
    ASSERT_LT(frame, 600) << "group " << groupSizes.size() << " never ended";
    for (const PNode& record : records) {
      if (record.hands) {
        EXPECT_TRUE(record.hands->isVisible());
      }
    }
    // A Disappearance answers false until its first record is built, so this is asked after the
    // group has played.
    EXPECT_TRUE(player.steps[player.currentIndex]->canSkip());
    last = records;
  }
  EXPECT_EQ(groupSizes, (std::vector<size_t>{2, 1, 1}));
  EXPECT_EQ(player.currentIndex, 3);
  // The Action of HEAD carries the figure along from the joining, whose last component ends on
  // f2.png.
  EXPECT_EQ(last.at(0).finalState.lastFigure, "f2.png");
  const auto* held =
      dynamic_cast<AlphaSprite*>(last.at(0).hands->getPartNode()->getChildren().at(0));
  EXPECT_EQ(held->layers.back()->getOpacity(), 255);
  EXPECT_EQ(held->layers.front()->frameName, "white.png");  // after the joining
}

}  // namespace
}  // namespace lesson_test
