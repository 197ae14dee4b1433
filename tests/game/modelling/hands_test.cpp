// The sculpting hands: which model a step's name loads and what the hands then do, and the held
// piece that keeps its place and orientation on screen however the hands turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/parameters.h"
#include "engine/actions/actions.h"
#include "game/lesson/lesson_fixture.h"
#include "lesson/action_node.h"
#include "modelling/hands.h"

namespace lesson_test {
namespace {

// Builds held pieces through a real ActionNode, so the tests cover the way a lesson step sets up
// its hands as well as the Hands class itself.
class HandsTest : public LessonTest {
 protected:
  void SetUp() override {
    LessonTest::SetUp();
    addFrame("a0.png", 80, 60);
  }

  // The record of a one-component step with these hands settings, its hands on the stage.
  PNode holding(float handRotate, float offsetX, float offsetY, bool mirror) {
    // One conversion with one image gives one held piece, which is why piece() can take the first
    // child.
    std::vector<std::unique_ptr<Conversion>> conversions;
    conversions.push_back(std::make_unique<Conversion>());
    conversions.back()->images = {"a0.png"};
    steps.push_back(std::make_unique<ActionNode>("HEAD", "", 0, 0, handRotate, offsetX, offsetY,
                                                 false, mirror, true, std::move(conversions),
                                                 "white.png", "", ""));
    GPNode g;
    g.state = FinalState::start();
    g.afterDisappearance = true;
    PNode record = steps.back()->getPNode(g);
    stage->addChild(record.hands);
    return record;
  }

  static engine::Node* piece(const PNode& record) {
    return record.hands->getPartNode()->getChildren().at(0);
  }

  // Asserts the piece lies at component 0's place, upright and unmirrored, at scale T.
  static void expectOnItsPlace(const engine::Node* held, const std::string& where) {
    const engine::Mat4 world = held->getNodeToWorldTransform();
    const engine::Vec2 origin = engine::transformPoint(world, {0, 0});
    const engine::Vec2 place = Parameters::getPositionForFigureComponent(0, 1, "");
    ASSERT_NEAR(origin.x, place.x, 0.02) << where;
    ASSERT_NEAR(origin.y, place.y, 0.02) << where;
    const engine::Vec2 xAxis = engine::transformPoint(world, {1, 0}) - origin;
    const engine::Vec2 yAxis = engine::transformPoint(world, {0, 1}) - origin;
    ASSERT_NEAR(xAxis.x, kTextureScale, 1e-4) << where;
    ASSERT_NEAR(xAxis.y, 0, 1e-4) << where;
    ASSERT_NEAR(yAxis.x, 0, 1e-4) << where;
    ASSERT_NEAR(yAxis.y, kTextureScale, 1e-4) << where;
  }

  // The step nodes stay alive here for the whole test, while the stage holds their hands.
  std::vector<std::unique_ptr<ActionNode>> steps;
};

// The fixed seed repeats the same 200 trials on each run with a given library, odd trials
// mirrored. Each trial is checked once as built and after four turns.
TEST_F(HandsTest, TheHeldPieceStaysPutHoweverTheHandsTurn) {
  std::mt19937 random(20240601);
  std::uniform_real_distribution<float> angle(-360, 360);
  std::uniform_real_distribution<float> offset(-150, 150);
  for (int trial = 0; trial < 200; ++trial) {
    const float handRotate = angle(random);
    const float offsetX = offset(random);
    const float offsetY = offset(random);
    const bool mirror = trial % 2 == 1;
    const std::string where = "handRotate " + std::to_string(handRotate) + " offset (" +
                              std::to_string(offsetX) + ", " + std::to_string(offsetY) + ")" +
                              (mirror ? " mirrored" : "");
    const PNode record = holding(handRotate, offsetX, offsetY, mirror);
    // Before any setRotation() call: the initial handRotate must already be compensated.
    expectOnItsPlace(piece(record), where);
    for (int turn = 0; turn < 4; ++turn) {
      const float r = angle(random);
      record.hands->setRotation(r);
      // Exact equality, since the hands must report the angle as given, with no wrapping or
      // rounding from the correction of the piece.
      EXPECT_EQ(record.hands->getRotation(), r);
      expectOnItsPlace(piece(record), where + " turned to " + std::to_string(r));
    }
  }
}

// An action changes the rotation frame by frame, so the correction has to follow inside the same
// frame. The turn takes 60 frames; the other ten check that the piece also rests where it should.
TEST_F(HandsTest, ARotationAnimationKeepsThePieceStillInEveryFrame) {
  const PNode record = holding(10, 40, -25, true);
  record.hands->runAction(engine::RotateTo::create(1.0f, 100));
  for (int k = 1; k <= 70; ++k) {
    step();
    expectOnItsPlace(piece(record), "frame " + std::to_string(k));
  }
  EXPECT_FLOAT_EQ(record.hands->getRotation(), 100);
}

// Turned by 90 degrees, the x offset moves wholly onto the y axis. Its length is 30 / 0.66666 =
// 45.00045, the offset expressed in the hands' own scaled units. Three children show that the
// correction is not limited to the first.
TEST_F(HandsTest, AllHeldPiecesAreCounterRotated) {
  Hands* hands = Hands::create();
  hands->offsetX = 30;
  for (int i = 0; i < 3; ++i)
    hands->getPartNode()->addChild(engine::Node::create());
  hands->setRotation(90);
  for (const engine::Node* held : hands->getPartNode()->getChildren()) {
    EXPECT_FLOAT_EQ(held->getRotation(), -90);
    EXPECT_NEAR(held->getPositionX(), 0, 1e-3);
    EXPECT_NEAR(held->getPositionY(), -45.00045f, 1e-3);
  }
}

// Hands without a model still need a part node and an action, because callers attach pieces and
// play the clip without asking whether a model was loaded.
TEST_F(HandsTest, PlainHandsCarryAnEmptyPartNodeAndPlayTheDefaultClip) {
  Hands* hands = Hands::create();
  ASSERT_NE(hands, nullptr);
  EXPECT_FALSE(hands->hasModel());
  EXPECT_FALSE(hands->isVisible());
  EXPECT_FLOAT_EQ(hands->getScale(), kLayoutScale / 1.5f);
  engine::Node* part = hands->getPartNode();
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->getLocalZOrder(), 1);
  ASSERT_TRUE(hands->action);
  EXPECT_NEAR(hands->action->getDuration(), 0.5, 1e-6);  // the 1 s clip at speed 2
}

struct ModelCase {
  const char* name;
  const char* path;  // nullptr: no hands
  double duration;
};

class ModelNames : public HandsTest, public ::testing::WithParamInterface<ModelCase> {};

// On failure the loader must return null and print exactly one line; the early return keeps the
// checks below away from the null pointer.
TEST_P(ModelNames, LoadTheNamedModel) {
  const ModelCase& c = GetParam();
  ::testing::internal::CaptureStderr();
  Hands* hands = Hands::createAndRun(c.name);
  const std::string output = ::testing::internal::GetCapturedStderr();
  if (!c.path) {
    EXPECT_EQ(hands, nullptr);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    return;
  }
  ASSERT_NE(hands, nullptr) << output;
  EXPECT_EQ(hands->modelPath, c.path);
  EXPECT_TRUE(hands->hasModel());
  EXPECT_NE(hands->getPartNode(), nullptr);
  EXPECT_FALSE(hands->isVisible());
  // Not the same constant as the 1 / 1.5 of plain hands. The two differ by about one part in
  // 100,000, which EXPECT_FLOAT_EQ tells apart.
  EXPECT_FLOAT_EQ(hands->getScale(), kLayoutScale * 0.66666f);
  EXPECT_NEAR(hands->action->getDuration(), c.duration, 1e-6);
}

// The number after the slash is a turn, which stretches the action from 0.5 s to 3 s. EMPTY loads
// as a .c3t, but EMPTY/30 asks for a .c3b and gets no hands.
INSTANTIATE_TEST_SUITE_P(
    Names, ModelNames,
    ::testing::Values(ModelCase{"ROLL", "Shared/GUI/Hands/hands_ROLL.c3b", 0.5},
                      ModelCase{"ROLL/45", "Shared/GUI/Hands/hands_ROLL.c3b", 3.0},
                      ModelCase{"EMPTY", "Shared/GUI/Hands/hands_EMPTY.c3t", 0.5},
                      ModelCase{"EMPTY/30", nullptr, 0},  // a turn always means the .c3b
                      ModelCase{"NOSUCH", nullptr, 0}),
    RowName());

// At 60 frames a second the turn covers frames 90 to 180, so frame 135 is its middle and reads 45
// / 2 = 22.5. The 20 frames after the end check that the angle holds.
TEST_F(HandsTest, ANamedAngleTurnsTheHandsFromOneAndAHalfToThreeSeconds) {
  Hands* hands = Hands::createAndRun("ROLL/45");
  ASSERT_NE(hands, nullptr);
  stage->addChild(hands);
  hands->offsetX = 20;
  engine::Node* held = engine::Node::create();
  hands->getPartNode()->addChild(held);
  // TargetedAction makes the hands the target, whichever node runs the action.
  run(engine::TargetedAction::create(hands, hands->action));
  for (int k = 1; k <= 200; ++k) {
    step();
    const float r = hands->getRotation();
    if (k <= 90) {
      ASSERT_EQ(r, 0) << "frame " << k;
    }
    if (k == 135) {
      EXPECT_NEAR(r, 22.5f, 1e-3);  // half-way in an ease-in-out
    }
    if (k >= 180) {
      ASSERT_FLOAT_EQ(r, 45) << "frame " << k;
    }
    // Checked in each frame, so the held node may not lag behind the hands by even one step.
    ASSERT_FLOAT_EQ(held->getRotation(), -r) << "frame " << k;
  }
  EXPECT_EQ(played(), (std::vector<Played>{{"SOUND_DESIGN/ROLL.mp3", 1}}));
}

// Boost silences the sound but must not cut the turn short: the hands still end at 45 degrees.
TEST_F(HandsTest, FastForwardedHandsMakeNoSound) {
  Parameters::getInstance()->boost = 3.0f;
  Hands* hands = Hands::createAndRun("ROLL/45");
  stage->addChild(hands);
  run(engine::TargetedAction::create(hands, hands->action));
  stepTo(200);
  EXPECT_TRUE(played().empty());
  EXPECT_FLOAT_EQ(hands->getRotation(), 45);
}

}  // namespace
}  // namespace lesson_test
