// Running and stopping actions: by action, tag, target and all; actions that stop or
// remove their own node; actions of nodes off the stage; other targets; clones.
#include <gtest/gtest.h>

#include <functional>

#include "actions_fixture.h"
#include "engine/actions/action_manager.h"
#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/core/ref_ptr.h"

using namespace engine;

namespace {

using actions_test::Marks;

// Runs actions on nodes of a live stage and checks, frame by frame, when they step, pause, end and
// let go of what they hold. A frame is 1/60 s, so a duration in seconds times 60 gives the frame
// in which an action ends. A typical test builds a node, hands it actions, moves the shared frame
// counter on with stepTo and then reads the node's properties and its count of running actions.
// Order matters: stepTo takes an absolute frame number, and an action gets its first step in the
// frame after the one it was started in. Marks log the callbacks that really fired.
class ActionManagerTest : public actions_test::ActionsTest {
 protected:
  // Gives access to the calls that reach across nodes, such as stopping everything or counting the
  // actions of all targets together. Calls made on a node see that node's actions only.
  ActionManager& manager() { return director->getActionManager(); }
};

// Guards against rounding drift: sixty steps of 1/60 s have to add up to a finished second, not to
// one that needs a 61st step. The value on the way is compared with a tolerance, but the end must
// be exactly 60.
TEST_F(ActionManagerTest, AOneSecondMoveTakesExactlySixtySteps) {
  Node* node = addNode();
  node->runAction(MoveTo::create(1, {60, 0}));
  EXPECT_EQ(node->getPositionX(), 0);  // nothing happens in the frame an action starts
  stepTo(59);
  EXPECT_NEAR(node->getPositionX(), 59, 1e-4);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  stepTo(60);
  EXPECT_EQ(node->getPositionX(), 60);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The wait of 0.1 s ends in frame 6, where the callback starts a move of 0.05 s, which is 3 frames
// of 10 units. Were the new move stepped in the frame that created it, x would be 10 in frame 6
// already. Instead it reads 0, then 10 in frame 7 and 30 in frame 9.
TEST_F(ActionManagerTest, AnActionStartedDuringAFrameIsSteppedFromTheNextOne) {
  Node* node = addNode();
  node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([node] {
                                     node->runAction(MoveBy::create(0.05f, {30, 0}));
                                   })));
  stepTo(6);
  EXPECT_EQ(node->getPositionX(), 0);
  stepTo(7);
  EXPECT_FLOAT_EQ(node->getPositionX(), 10);
  stepTo(9);
  EXPECT_FLOAT_EQ(node->getPositionX(), 30);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Both moves cover 60 units in 60 frames. The one along x is stopped after 10 steps and leaves the
// node at x = 10, since stopping neither completes a move nor takes it back. The one along y runs
// its full course.
TEST_F(ActionManagerTest, StoppingByTagLeavesTheOtherActionsRunning) {
  Node* node = addNode();
  Action* across = MoveBy::create(1, {60, 0});
  across->setTag(1);
  Action* up = MoveBy::create(1, {0, 60});
  up->setTag(2);
  node->runAction(across);
  node->runAction(up);
  EXPECT_EQ(node->getActionByTag(1), across);
  stepTo(10);
  node->stopActionByTag(1);
  EXPECT_EQ(node->getActionByTag(1), nullptr);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  stepTo(60);
  EXPECT_FLOAT_EQ(node->getPositionX(), 10);
  EXPECT_FLOAT_EQ(node->getPositionY(), 60);
}

// Tags come out as 7, 8, 7, so the two matches are not neighbours. A removal that stopped at the
// first match, or skipped an entry after erasing one, would leave more than one action behind.
TEST_F(ActionManagerTest, StopAllByTagStopsEveryActionWithTheTag) {
  Node* node = addNode();
  for (int i = 0; i < 3; ++i) {
    Action* a = RotateBy::create(1, 10);
    a->setTag(i == 1 ? 8 : 7);
    node->runAction(a);
  }
  node->stopAllActionsByTag(7);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(node->getActionByTag(8)->getTag(), 8);
}

// The first node is frozen at 10 after ten frames while the second goes on to 20.
TEST_F(ActionManagerTest, StoppingATargetLeavesOtherTargetsAndStoppingAllStopsEverything) {
  Node* first = addNode();
  Node* second = addNode();
  first->runAction(MoveBy::create(1, {60, 0}));
  second->runAction(MoveBy::create(1, {60, 0}));
  second->runAction(FadeOut::create(1));
  stepTo(10);
  manager().removeAllActionsFromTarget(first);
  stepTo(20);
  EXPECT_FLOAT_EQ(first->getPositionX(), 10);
  EXPECT_FLOAT_EQ(second->getPositionX(), 20);
  // The manager's count spans all targets; the two left are the move and the fade of the second
  // node.
  EXPECT_EQ(manager().getNumberOfRunningActions(), 2u);
  manager().removeAllActions();
  stepTo(30);
  EXPECT_FLOAT_EQ(second->getPositionX(), 20);
  EXPECT_EQ(manager().getNumberOfRunningActions(), 0u);
}

// Stopping from inside a callback is the hard case, because the manager and the container around
// the callback are both in the middle of a step when their actions are taken away.
TEST_F(ActionManagerTest, ACallThatStopsItsOwnNodesActionsEndsThemSafely) {
  // Inside each kind of container, a call stops every action of its node; what comes after
  // it in the container never runs, and the frame goes on.
  using Wrap = std::function<Action*(FiniteTimeAction * stopper, FiniteTimeAction * after)>;
  struct Case {
    const char* what;
    Wrap wrap;
  };
  // In the two spawns the stopper and the mark are due in the same step, so the container has to
  // notice the stop between two of its children. The repeating cases must not begin another pass.
  // The eased case starts with a wait of 0.1 s, so its stop comes in a later step than the first.
  const Case cases[] = {
      {"sequence", [](auto* s, auto* a) { return Sequence::create(s, a); }},
      {"spawn", [](auto* s, auto* a) { return Spawn::create(s, a); }},
      {"repeat", [](auto* s, auto* a) { return Repeat::create(Sequence::create(s, a), 3); }},
      {"repeat forever",
       [](auto* s, auto* a) { return RepeatForever::create(Spawn::create(s, a)); }},
      {"speed", [](auto* s, auto* a) { return Speed::create(Sequence::create(s, a), 2); }},
      {"ease",
       [](auto* s, auto* a) {
         return EaseIn::create(Sequence::create(DelayTime::create(0.1f), s, a), 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    marks.clear();
    Node* node = addNode();
    // One bystander is started before the container and one after it, so the stop removes actions
    // on both sides of the one being stepped.
    node->runAction(MoveBy::create(1, {60, 0}));
    node->runAction(c.wrap(CallFunc::create([node] { node->stopAllActions(); }), mark("after")));
    node->runAction(MoveBy::create(1, {0, 60}));
    // The frame counter runs on from case to case, so the target is relative. Ten frames are
    // enough for the longest case, whose wait ends after six.
    stepTo(frame + 10);
    EXPECT_EQ(marks, Marks{});
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  }
}

// Half a second is 30 frames, so the node is still on the stage in frame 29 and gone in frame 30.
// The mark behind the removal must stay silent, and the endless rotation has to end with the node.
TEST_F(ActionManagerTest, RemoveSelfTakesTheNodeOffTheStageAndStopsItsActions) {
  // The removal drops the stage's reference in the middle of the sequence. This one keeps the node
  // readable for the checks that follow.
  RefPtr<Node> node(addNode());
  node->runAction(RepeatForever::create(RotateBy::create(0.1f, 10)));
  node->runAction(Sequence::create(DelayTime::create(0.5f), RemoveSelf::create(), mark("after")));
  stepTo(29);
  EXPECT_EQ(node->getParent(), stage);
  stepTo(30);
  EXPECT_EQ(node->getParent(), nullptr);
  EXPECT_FALSE(node->isRunning());
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  // Two more frames give a left-over action the chance to fire the mark or to show up as an extra
  // reference.
  stepTo(32);
  EXPECT_EQ(marks, Marks{});
  EXPECT_EQ(node->getReferenceCount(), 1u);  // only ours is left
}

// Time off the stage does not count. The move needs 60 steps and gets them in two parts, frames 31
// to 60 and 81 to 110, with x standing still at 30 in between.
TEST_F(ActionManagerTest, ActionsOfANodeOffTheStageWaitUntilItEnters) {
  // No parent holds the node before it enters, nor between its two stays, so the test keeps a
  // reference of its own.
  RefPtr<Node> node(Node::create());
  node->runAction(MoveBy::create(1, {60, 0}));
  stepTo(30);
  EXPECT_EQ(node->getPositionX(), 0);
  stage->addChild(node);
  stepTo(60);
  EXPECT_FLOAT_EQ(node->getPositionX(), 30);
  // Taken off without cleanup, it pauses where it is and goes on when it comes back.
  node->removeFromParentAndCleanup(false);
  stepTo(80);
  EXPECT_FLOAT_EQ(node->getPositionX(), 30);
  stage->addChild(node);
  stepTo(110);
  EXPECT_FLOAT_EQ(node->getPositionX(), 60);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The layer runs the sequence, but the fade and the hiding act on the child. After 10 of 30 frames
// the child's opacity is 255 * 2/3 = 170, while the layer keeps 255. The action counts towards the
// layer, so the child reports none. Hiding and the mark take no time and follow in frame 30, the
// frame in which the fade ends.
TEST_F(ActionManagerTest, ATargetedActionActsOnItsOwnNode) {
  Node* layer = addNode();
  Node* child = Node::create();
  layer->addChild(child);
  layer->runAction(Sequence::create(TargetedAction::create(child, FadeOut::create(0.5f)),
                                    TargetedAction::create(child, Hide::create()), mark("done")));
  stepTo(10);
  EXPECT_EQ(child->getOpacity(), 170);
  EXPECT_EQ(layer->getOpacity(), 255);
  EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(layer->getNumberOfRunningActions(), 1u);
  stepTo(30);
  EXPECT_EQ(child->getOpacity(), 0);
  EXPECT_FALSE(child->isVisible());
  EXPECT_TRUE(layer->isVisible());
  EXPECT_EQ(marks, (Marks{{"done", 30}}));
  EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, ATargetedActionKeepsItsNodeAlive) {
  Node* layer = addNode();
  Node* child = Node::create();
  layer->addChild(child);
  // Holding the action past its end allows its target to be read after frame 30, when the manager
  // has finished with it.
  RefPtr<Action> action(layer->runAction(TargetedAction::create(child, FadeOut::create(0.5f))));
  // The child leaves its parent before the first step, so from here on the layer's reference no
  // longer keeps it alive.
  layer->removeChild(child);
  stepTo(30);  // would fade a deleted node if the action did not hold it
  auto* targeted = static_cast<TargetedAction*>(action.get());
  EXPECT_EQ(targeted->getForcedTarget()->getOpacity(), 0);
}

// Only the two waits take time, 6 frames each. Hide acts in frame 1, Show in frame 6, and
// ToggleVisibility and Place share frame 12, where the visible node is hidden again and moved.
TEST_F(ActionManagerTest, VisibilityActionsInASequence) {
  Node* node = addNode();
  node->runAction(Sequence::create(Hide::create(), DelayTime::create(0.1f), Show::create(),
                                   DelayTime::create(0.1f), ToggleVisibility::create(),
                                   Place::create({5, 6})));
  stepTo(1);
  EXPECT_FALSE(node->isVisible());
  stepTo(5);
  EXPECT_FALSE(node->isVisible());
  stepTo(6);
  EXPECT_TRUE(node->isVisible());
  stepTo(12);
  EXPECT_FALSE(node->isVisible());
  EXPECT_EQ(node->getPosition(), Vec2(5, 6));
}

TEST_F(ActionManagerTest, AClonePlaysTheSameTimelineAsItsOriginal) {
  // Run side by side from the same state, an action and its clone leave their nodes alike
  // in every frame: a clone that forgot a setting would drift apart.
  const std::function<Action*()> builders[] = {
      [] {
        return MoveBy::create(0.3f, {40, -20});
      },
      [] {
        return MoveTo::create(0.3f, {40, -20});
      },
      [] { return ScaleBy::create(0.3f, 2, 3); },
      [] { return ScaleTo::create(0.3f, 0.5f, 4); },
      [] { return RotateBy::create(0.3f, 100); },
      [] { return RotateTo::create(0.3f, 300); },
      [] { return FadeTo::create(0.3f, 40); },
      [] { return FadeIn::create(0.3f); },
      [] { return FadeOut::create(0.3f); },
      [] { return TintTo::create(0.3f, 10, 20, 30); },
      [] {
        return JumpBy::create(0.3f, {30, 10}, 50, 3);
      },
      [] {
        return JumpTo::create(0.3f, {30, 10}, 50, 2);
      },
      [] {
        return Place::create({3, 4});
      },
      [] {
        return Sequence::create(DelayTime::create(0.1f), MoveBy::create(0.2f, {9, 9}));
      },
      [] { return Spawn::create(RotateBy::create(0.2f, 30), ScaleTo::create(0.3f, 2)); },
      [] {
        return Repeat::create(MoveBy::create(0.1f, {5, 0}), 3);
      },
      [] {
        return RepeatForever::create(JumpBy::create(0.1f, {5, 0}, 9, 1));
      },
      [] {
        return Speed::create(MoveBy::create(0.3f, {40, 0}), 3);
      },
      [] {
        return EaseIn::create(MoveBy::create(0.3f, {40, 0}), 3);
      },
      [] {
        return EaseOut::create(MoveBy::create(0.3f, {40, 0}), 3);
      },
      [] {
        return EaseInOut::create(MoveBy::create(0.3f, {40, 0}), 3);
      },
      [] {
        return EaseElasticOut::create(MoveBy::create(0.3f, {40, 0}), 0.45f);
      },
      [] {
        return EaseBackIn::create(MoveBy::create(0.3f, {40, 0}));
      },
      [] {
        return EaseBackOut::create(MoveBy::create(0.3f, {40, 0}));
      },
      [] {
        return EaseBackInOut::create(MoveBy::create(0.3f, {40, 0}));
      },
  };
  int index = 0;
  for (const auto& build : builders) {
    // The builders have no names, so a failure is reported by its position in the list, counted
    // from 0.
    SCOPED_TRACE(testing::Message() << "builder " << index++);
    Node* original = addNode();
    Node* copy = addNode();
    // Start values away from the defaults give the actions something to change: from an opacity of
    // 255, for example, FadeIn would show no difference.
    for (Node* n : {original, copy}) {
      n->setPosition(1, 2);
      n->setScale(1.5f);
      n->setRotation(20);
      n->setOpacity(200);
    }
    Action* action = build();
    original->runAction(action);
    // The clone is made after the original has been started but before its first step, so both
    // begin their timelines in the same frame.
    copy->runAction(action->clone());
    // 25 frames are about 0.42 s, longer than the 0.3 s (18 frames) of the longest finite builder,
    // so the end of the action is compared too. RepeatForever gets through four passes of 6
    // frames. The values are compared exactly, as both nodes go through the same arithmetic.
    for (int i = 0; i < 25; ++i) {
      step();
      ASSERT_EQ(original->getPosition(), copy->getPosition()) << "step " << i;
      ASSERT_EQ(original->getScaleX(), copy->getScaleX()) << "step " << i;
      ASSERT_EQ(original->getScaleY(), copy->getScaleY()) << "step " << i;
      ASSERT_EQ(original->getRotation(), copy->getRotation()) << "step " << i;
      ASSERT_EQ(original->getOpacity(), copy->getOpacity()) << "step " << i;
      ASSERT_EQ(original->getColor(), copy->getColor()) << "step " << i;
      ASSERT_EQ(original->getNumberOfRunningActions(), copy->getNumberOfRunningActions());
    }
  }
}

// The second run must start its clock and its start position afresh. Progress left over from the
// first run would end the move at once or put the second node somewhere other than 10.
TEST_F(ActionManagerTest, AnActionRunsAgainFromTheStartOnAnotherNodeOnceDone) {
  // Our reference keeps the action alive between the two runs, when no node is running it.
  RefPtr<Action> move(MoveBy::create(0.1f, {10, 0}));
  Node* first = addNode();
  first->runAction(move);
  stepTo(6);
  Node* second = addNode();
  second->runAction(move);
  stepTo(12);
  EXPECT_FLOAT_EQ(first->getPositionX(), 10);
  EXPECT_FLOAT_EQ(second->getPositionX(), 10);
}

}  // namespace
