// The single-property actions (move, scale, rotate, fade, tint, jump) at chosen frames, how
// the additive ones compose, and the rotation hook the sculpting hands rely on.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "actions_fixture.h"
#include "engine/actions/delay_time.h"
#include "engine/actions/ease_actions.h"
#include "engine/actions/fade_actions.h"
#include "engine/actions/jump_actions.h"
#include "engine/actions/move_actions.h"
#include "engine/actions/rotate_actions.h"
#include "engine/actions/scale_actions.h"
#include "engine/actions/sequence.h"
#include "engine/actions/spawn.h"
#include "engine/actions/tint_to.h"

using namespace engine;

namespace {

// Runs actions that change one property and compares the values they leave on a node at chosen
// frames. Most of it is table-driven: a case prepares a fresh node, builds an action and lists
// frames with expected values, and a probe turns the property into floats so one loop can compare
// them all. The node must be prepared before the action runs, because the start values are taken
// from it. Further tests cover the direction of turns, the calls to an overridden setRotation, and
// several actions, or outside code, moving one node at the same time.
class ActionIntervalTest : public actions_test::ActionsTest {};

using Probe = std::function<std::vector<float>(const Node*)>;
// Probes return a list because properties have one, two or three parts; the comparison loop then
// needs no knowledge of the property.
const Probe position = [](const Node* n) {
  return std::vector<float>{n->getPositionX(), n->getPositionY()};
};
const Probe scale = [](const Node* n) {
  return std::vector<float>{n->getScaleX(), n->getScaleY()};
};
const Probe rotation = [](const Node* n) { return std::vector<float>{n->getRotation()}; };
// Opacity and colour are whole numbers on the node, so the expected values in the tables are
// rounded ones.
const Probe opacity = [](const Node* n) {
  return std::vector<float>{static_cast<float>(n->getOpacity())};
};
const Probe color = [](const Node* n) {
  const Color3B c = n->getColor();
  return std::vector<float>{static_cast<float>(c.r), static_cast<float>(c.g),
                            static_cast<float>(c.b)};
};

TEST_F(ActionIntervalTest, EachActionAtChosenFrames) {
  struct Point {
    int frame;
    std::vector<float> expected;
  };
  // Building is left to a function so that the action is created while its own case runs, after
  // the node has been prepared.
  struct Case {
    const char* what;
    std::function<void(Node*)> prepare;
    std::function<FiniteTimeAction*()> build;
    Probe probe;
    std::vector<Point> points;
  };
  const auto none = [](Node*) {};
  // Values follow from frame / (60 * duration). For FadeOut over 1 s, frame 1 gives 255 * 59/60 =
  // 250.75, shown as 251, and frame 59 gives 4.25, shown as 4: rounding goes to the nearest
  // number. ScaleBy multiplies: 1.5 times 2 ends at 3 and passes 2.25 halfway. Its reverse
  // divides, so 2 with a factor of 4 ends at 0.5. A duration of zero still waits for the first
  // step.
  const Case cases[] = {
      {"MoveTo",
       [](Node* n) { n->setPosition(10, 20); },
       [] {
         // Each of the 30 frames adds 2 to x and takes 2 from y, so frame 1 reads (12, 18). The
         // point at frame 40 shows that nothing moves after the end.
         return MoveTo::create(0.5f, {70, -40});
       },
       position,
       {{0, {10, 20}}, {1, {12, 18}}, {15, {40, -10}}, {30, {70, -40}}, {40, {70, -40}}}},
      {"MoveBy",
       [](Node* n) { n->setPosition(10, 20); },
       [] {
         return MoveBy::create(0.5f, {60, -60});
       },
       position,
       {{15, {40, -10}}, {30, {70, -40}}}},
      {"MoveBy reversed",
       [](Node* n) { n->setPosition(10, 20); },
       [] {
         // Reversing negates the offset, so the node goes from (10, 20) to (-50, 80). It does not
         // travel back from where the forward move would have ended.
         return MoveBy::create(0.5f, {60, -60})->reverse();
       },
       position,
       {{30, {-50, 80}}}},
      {"ScaleTo uniform",
       none,
       [] { return ScaleTo::create(0.5f, 2); },
       scale,
       {{15, {1.5f, 1.5f}}, {30, {2, 2}}}},
      {"ScaleTo per axis",
       none,
       [] { return ScaleTo::create(0.5f, 2, 0); },
       scale,
       {{15, {1.5f, 0.5f}}, {30, {2, 0}}}},
      {"ScaleBy multiplies the scale at the start",
       [](Node* n) { n->setScale(1.5f); },
       [] { return ScaleBy::create(0.5f, 2); },
       scale,
       {{15, {2.25f, 2.25f}}, {30, {3, 3}}}},
      {"ScaleBy per axis",
       [](Node* n) { n->setScale(2, 4); },
       [] { return ScaleBy::create(0.5f, 0.5f, 2); },
       scale,
       {{30, {1, 8}}}},
      {"ScaleBy reversed",
       [](Node* n) { n->setScale(2); },
       [] { return ScaleBy::create(0.5f, 4)->reverse(); },
       scale,
       {{30, {0.5f, 0.5f}}}},
      {"RotateBy",
       [](Node* n) { n->setRotation(10); },
       [] { return RotateBy::create(1, 720); },
       rotation,
       {{15, {190}}, {60, {730}}}},
      {"RotateBy reversed",
       none,
       [] { return RotateBy::create(1, 90)->reverse(); },
       rotation,
       {{60, {-90}}}},
      {"FadeOut",
       none,
       [] { return FadeOut::create(1); },
       opacity,
       {{1, {251}}, {20, {170}}, {59, {4}}, {60, {0}}}},
      {"FadeIn from the opacity at the start",
       [](Node* n) { n->setOpacity(55); },
       [] { return FadeIn::create(0.5f); },
       opacity,
       {{15, {155}}, {30, {255}}}},
      {"FadeTo",
       [](Node* n) { n->setOpacity(200); },
       [] { return FadeTo::create(0.25f, 100); },
       opacity,
       {{3, {180}}, {15, {100}}}},
      {"FadeTo in no time happens on the first step",
       none,
       [] { return FadeTo::create(0, 7); },
       opacity,
       {{0, {255}}, {1, {7}}}},
      {"TintTo",
       none,
       [] { return TintTo::create(1, 0, 128, 255); },
       color,
       {{20, {170, 213, 255}}, {60, {0, 128, 255}}}},
      {"TintTo from the colour at the start",
       [](Node* n) {
         n->setColor({100, 0, 50});
       },
       [] {
         // Halfway, red is 100 + 100/2 = 150 and green is 50. Blue starts at its target of 50 and
         // must stay there.
         return TintTo::create(0.5f, Color3B{200, 100, 50});
       },
       color,
       {{15, {150, 50, 50}}, {30, {200, 100, 50}}}},
      {"JumpBy: two hops",
       none,
       [] {
         // Two hops in 60 frames take 30 each, with crests of 40 in frames 15 and 45 and a landing
         // in frame 30. Along x the movement is even.
         return JumpBy::create(1, {100, 0}, 40, 2);
       },
       position,
       {{15, {25, 40}}, {30, {50, 0}}, {45, {75, 40}}, {60, {100, 0}}}},
      {"JumpBy: a hop's height follows the parabola",
       none,
       [] {
         // With f as the part of the hop done, the height is 4 * 100 * f * (1 - f): 36 at f = 0.1
         // and 64 at f = 0.2. The offset of 60 is added evenly, giving 6 and 12 more.
         return JumpBy::create(1, {0, 60}, 100, 1);
       },
       position,
       {{6, {0, 6 + 36}}, {12, {0, 12 + 64}}, {30, {0, 130}}}},
      {"JumpTo lands on its point",
       [](Node* n) { n->setPosition(-20, 10); },
       [] {
         // Three hops share 30 frames, so frame 5 is the crest of the first one: a sixth of the
         // way along, plus the full height of 25. The odd target coordinates test the landing.
         return JumpTo::create(0.5f, {40.1f, 70.3f}, 25, 3);
       },
       position,
       {{5, {-20 + 60.1f / 6, 10 + 60.3f / 6 + 25}}, {30, {40.1f, 70.3f}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Frames in the table count from the start of the case's own action. The nodes of earlier
    // cases stay on the stage but are not looked at again.
    frame = 0;
    Node* node = addNode();
    c.prepare(node);
    node->runAction(c.build());
    for (const Point& p : c.points) {
      stepTo(p.frame);
      const std::vector<float> seen = c.probe(node);
      // Stops here if the lengths differ, because the loop below indexes both lists by the size of
      // the first.
      ASSERT_EQ(seen.size(), p.expected.size());
      for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i], p.expected[i], 1e-3) << "frame " << p.frame << " value " << i;
    }
  }
}

// The target names a direction, not a final number: the node turns by the difference brought to
// within half a turn, and its angle is not wrapped back.
TEST_F(ActionIntervalTest, RotateToTakesTheShorterWayRound) {
  struct Case {
    float from, to;
    float halfway, end;
  };
  // From 350 to 10 the turn is +20, which ends at 370 and not at 10. From 0 to 270 it is -90. Full
  // turns on either side drop out: 720 to 30 adds 30 and ends at 750, and -450 points the same way
  // as -90. Equal angles give no turn at all.
  const Case cases[] = {
      {0, 90, 45, 90},         {0, 270, -45, -90},  {350, 10, 360, 370}, {10, 350, 0, -10},
      {-170, 170, -180, -190}, {720, 30, 735, 750}, {45, 45, 45, 45},    {0, -450, -45, -90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    frame = 0;
    Node* node = addNode();
    node->setRotation(c.from);
    node->runAction(RotateTo::create(0.5f, c.to));
    stepTo(15);
    EXPECT_NEAR(node->getRotation(), c.halfway, 1e-3);
    stepTo(30);
    EXPECT_NEAR(node->getRotation(), c.end, 1e-3);
  }
}

// Counts the calls of the virtual setRotation, like the hands that turn their held piece.
class CountingNode : public Node {
 public:
  static CountingNode* create() { return autoreleaseIf(new CountingNode(), true); }
  // The angle is logged before it is passed on, and a call that repeats the current angle is
  // logged too, so the list counts calls and not changes.
  void setRotation(float degrees) override {
    seen.push_back(degrees);
    Node::setRotation(degrees);
  }
  std::vector<float> seen;
};

// A subclass that moves other things along with its angle depends on being called in each frame of
// the turn. An action that wrote the angle past the virtual method would leave the log empty.
TEST_F(ActionIntervalTest, RotationsGoThroughTheOverriddenSetRotationEveryStep) {
  struct Case {
    const char* what;
    std::function<FiniteTimeAction*()> build;
    // The first and last frames in which the override is called, both included.
    int firstFrame, lastFrame;
    float end;
  };
  const Case cases[] = {
      {"RotateTo", [] { return RotateTo::create(1, 90); }, 1, 60, 90},
      {"RotateBy", [] { return RotateBy::create(0.5f, -30); }, 1, 30, -30},
      // The turn starts in the frame the wait ends (at its start angle).
      {"the hands' turn: wait, then an eased rotation",
       [] {
         // The wait fills 90 frames and the turn another 90. As the turn is also set up at its
         // start angle in frame 90, the override is called 91 times.
         return Sequence::create(DelayTime::create(1.5f),
                                 EaseInOut::create(RotateTo::create(1.5f, 45), 3));
       },
       90, 180, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame = 0;
    auto* hands = CountingNode::create();
    stage->addChild(hands);
    hands->runAction(c.build());
    std::vector<int> callFrames;
    // 200 frames reach past the longest case, which ends in frame 180, so calls made after the end
    // would be noticed.
    for (int i = 0; i < 200; ++i) {
      const size_t before = hands->seen.size();
      step();
      // Two calls in one frame would make a subclass do its extra work twice.
      EXPECT_LE(hands->seen.size(), before + 1) << "frame " << frame;
      if (hands->seen.size() > before) callFrames.push_back(frame);
    }
    ASSERT_FALSE(callFrames.empty());
    EXPECT_EQ(callFrames.front(), c.firstFrame);
    EXPECT_EQ(callFrames.back(), c.lastFrame);
    // With at most one call per frame, a count equal to the length of the span means that no frame
    // in it was skipped: 60, 30 and 91 calls.
    EXPECT_EQ(callFrames.size(), static_cast<size_t>(c.lastFrame - c.firstFrame + 1));
    EXPECT_FLOAT_EQ(hands->getRotation(), c.end);
  }
}

// Each move has to add its own share to the position the others leave. If one wrote an absolute
// position from its own start, it would wipe out what the others had done in the same frame.
TEST_F(ActionIntervalTest, AdditiveMovesComposeWithOtherMovesOnTheSameNode) {
  struct Case {
    const char* what;
    std::function<void(Node*)> run;
    Vec2 halfway, end;
  };
  const Case cases[] = {
      {"two moves by",
       [](Node* n) {
         n->runAction(MoveBy::create(1, {100, 0}));
         n->runAction(MoveBy::create(1, {0, 50}));
       },
       {50, 25},
       {100, 50}},
      {"a jump on top of a move to",
       [](Node* n) {
         n->runAction(MoveTo::create(1, {100, 0}));
         // At frame 30 the jump is at its crest, so y = 40 comes from the jump and x = 50 from the
         // move. Both survive although they run as separate actions.
         n->runAction(JumpBy::create(1, {0, 0}, 40, 1));
       },
       {50, 40},
       {100, 0}},
      {"a move and a jump run together",
       [](Node* n) {
         // Inside one spawn the shares add up along the same axis: half of 100 from the move plus
         // the crest of 40 gives 90.
         n->runAction(Spawn::create(MoveBy::create(1, {0, 100}), JumpBy::create(1, {0, 0}, 40, 1)));
       },
       {0, 90},
       {0, 100}},
      {"a shorter move during a longer one",
       [](Node* n) {
         n->runAction(MoveBy::create(1, {100, 0}));
         // This move ends in frame 15, and its -20 must stay in place for the rest of the longer
         // one: 50 - 20 = 30 at frame 30 and 100 - 20 = 80 at the end.
         n->runAction(MoveBy::create(0.25f, {-20, 0}));
       },
       {30, 0},
       {80, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame = 0;
    Node* node = addNode();
    c.run(node);
    stepTo(30);
    EXPECT_NEAR(node->getPositionX(), c.halfway.x, 1e-3);
    EXPECT_NEAR(node->getPositionY(), c.halfway.y, 1e-3);
    stepTo(60);
    EXPECT_NEAR(node->getPositionX(), c.end.x, 1e-3);
    EXPECT_NEAR(node->getPositionY(), c.end.y, 1e-3);
  }
}

// Outside code may shift a node while a move is running. The shift of 100 along y is kept to the
// end, and the move still delivers its full 60 along x.
TEST_F(ActionIntervalTest, AMoveByCarriesAPositionSetByTheGameMeanwhile) {
  Node* node = addNode();
  node->runAction(MoveBy::create(1, {60, 0}));
  stepTo(30);
  // The shift starts from the current position, which leaves the 30 units already travelled
  // untouched.
  node->setPosition(node->getPosition() + Vec2(0, 100));
  stepTo(60);
  EXPECT_EQ(node->getPosition(), Vec2(60, 100));
}

}  // namespace
