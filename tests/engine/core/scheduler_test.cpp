/*
 * Drives the scheduler in steps of a sixtieth of a second and checks in which frame each callback
 * runs. All but the last two tests call run, which updates the scheduler directly; there the
 * targets are plain ints, since only their address matters. The last two go through a running
 * scene and frames instead, so that the stage and the director's clock take part.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/ref_ptr.h"
#include "engine/core/scheduler.h"
#include "support/engine_test.h"

using namespace engine;

namespace {

class SchedulerTest : public testing_support::EngineTest {
 protected:
  // Frames (0-based, counted from the frame after scheduling) in which a timer fired.
  std::vector<int> fired;
  int frame = 0;
  // The count goes up after the update, so the first update after scheduling is frame 0 and a
  // callback sees the index of the update it runs in.
  void run(int n) {
    for (int i = 0; i < n; ++i, ++frame)
      scheduler().update(1.0f / 60.0f);
  }
  Scheduler& scheduler() { return director->getScheduler(); }
  Scheduler::Callback recorder() {
    return [this](float) { fired.push_back(frame); };
  }
};

TEST_F(SchedulerTest, TimerCallCountsFollowIntervalRepeatAndDelay) {
  struct Case {
    const char* what;
    float interval;
    unsigned repeat;
    float delay;
    std::vector<int> expected;  // frames within the first 40
  };
  // 0.5 s is 30 updates, so frame 29; 0.2 s is 12 updates, giving 11, 23 and 35. A delay of 0.25 s
  // takes 15 updates to frame 14, then 0.1 s adds 6 each time. Repeat counts the calls after the
  // first, so 2 means three calls.
  const Case cases[] = {
      {"once after 0.5 s", 0, 0, 0.5f, {29}},
      {"every frame, 3 calls", 0, 2, 0, {0, 1, 2}},
      {"every 0.2 s for 4 calls", 0.2f, 3, 0, {11, 23, 35}},  // the 4th is past frame 40
      {"delay then interval", 0.1f, 2, 0.25f, {14, 20, 26}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The third case ends with a timer still waiting, and the next target may sit at the same
    // address under the same key, where a running timer wins over a new one. A new director avoids
    // that, and the member must follow it because scheduler() reads it.
    Director::destroyInstance();
    director = Director::getInstance();
    fired.clear();
    frame = 0;
    int target = 0;
    scheduler().schedule(recorder(), &target, c.interval, c.repeat, c.delay, false, "k");
    run(40);
    EXPECT_EQ(fired, c.expected);
  }
}

TEST_F(SchedulerTest, FourCallsOfATwoTenthsTimerEndTheTimer) {
  int target = 0;
  scheduler().schedule(recorder(), &target, 0.2f, 3, 0, false, "tick");
  run(60);
  EXPECT_EQ(fired, (std::vector<int>{11, 23, 35, 47}));
  EXPECT_FALSE(scheduler().isScheduled("tick", &target));
}

TEST_F(SchedulerTest, SchedulingAnExistingKeyLeavesTheRunningTimer) {
  int target = 0;
  std::vector<std::string> calls;
  scheduler().schedule([&](float) { calls.push_back("first"); }, &target, 0, false, "move");
  run(2);
  scheduler().schedule([&](float) { calls.push_back("second"); }, &target, 0, false, "move");
  run(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "first", "first"}));
  // The same key on another target is a different timer.
  int other = 0;
  scheduler().schedule([&](float) { calls.push_back("other"); }, &other, 0, false, "move");
  run(1);
  EXPECT_EQ(calls.back(), "other");
}

TEST_F(SchedulerTest, ATimerThatUnschedulesItselfMayScheduleItsKeyAgain) {
  // The carousel's return step: a per-frame step stops itself and starts another under the
  // same name in the same call; the new one must take over from the next frame.
  int target = 0;
  std::vector<std::string> calls;
  scheduler().schedule(
      [&](float) {
        calls.push_back("outward");
        scheduler().unschedule("move", &target);
        scheduler().schedule([&](float) { calls.push_back("return"); }, &target, 0, false, "move");
      },
      &target, 0, false, "move");
  // Three updates give one "outward" and two "return": the replacement does not run in the update
  // that made it.
  run(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"outward", "return", "return"}));
}

// Lower priority numbers run first, and equal ones in the order they were added. Timer "t" is
// scheduled before c's update, yet runs after it.
TEST_F(SchedulerTest, UpdatesRunByPriorityBeforeTimersAndPauseStopsBoth) {
  int a = 0, b = 0, c = 0;
  std::vector<std::string> calls;
  scheduler().scheduleUpdate(&a, 5, false, [&](float) { calls.push_back("a5"); });
  scheduler().scheduleUpdate(&b, -3, false, [&](float) { calls.push_back("b-3"); });
  scheduler().schedule([&](float) { calls.push_back("timer"); }, &c, 0, false, "t");
  scheduler().scheduleUpdate(&c, 5, false, [&](float) { calls.push_back("c5"); });
  run(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"b-3", "a5", "c5", "timer"}));
  calls.clear();
  scheduler().pauseTarget(&c);
  run(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"b-3", "a5"}));
  scheduler().resumeTarget(&c);
  scheduler().unscheduleAllForTarget(&b);
  calls.clear();
  run(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a5", "c5", "timer"}));
}

TEST_F(SchedulerTest, PausedTimeDoesNotCountTowardsADelay) {
  int target = 0;
  scheduler().schedule(recorder(), &target, 0, 0, 0.5f, false, "once");
  run(10);
  scheduler().pauseTarget(&target);
  run(100);
  scheduler().resumeTarget(&target);
  run(30);
  // Ten of the 30 updates needed pass before the pause, frames 10 to 109 do not count, and the
  // remaining 20 run from 110 to 129.
  EXPECT_EQ(fired, (std::vector<int>{129}));
}

TEST_F(SchedulerTest, NodeTimersWaitForTheStageAndDieWithTheNode) {
  Scene* scene = runScene();
  // The RefPtr keeps the node alive off stage, where no parent holds it while frames drain the
  // autorelease pool.
  RefPtr<Node> node(Node::create());
  int calls = 0;
  node->schedule([&](float) { ++calls; }, "count");
  frames(3);
  EXPECT_EQ(calls, 0);  // off stage: paused
  scene->addChild(node);
  frames(3);
  EXPECT_EQ(calls, 3);
  node->removeFromParent();  // cleanup unschedules
  frames(3);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(director->getScheduler().getTimerCount(), 0u);
}

TEST_F(SchedulerTest, ATimerScheduledDuringAFrameFiresItsDelayLaterInTraceTime) {
  // Scheduled in the frame at time t, a 0.5 s timer fires in the frame stamped t + 0.5.
  Scene* scene = runScene();
  double scheduledAt = -1, firedAt = -1;
  scene->scheduleOnce(
      [&](float) {
        scheduledAt = director->getTotalTime();
        scene->scheduleOnce([&](float) { firedAt = director->getTotalTime(); }, 0.5f, "b");
      },
      0.1f, "a");
  frames(60);
  ASSERT_GE(scheduledAt, 0);
  EXPECT_NEAR(firedAt - scheduledAt, 0.5, 1e-6);
}

}  // namespace
