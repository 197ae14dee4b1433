/*
 * Checks how TouchInput turns separate began, moved, ended and cancelled calls into touches with a
 * history. The fixture registers one listener that claims everything and stores a snapshot per
 * callback, so tests compare the list `seen` with what they injected. A touch lives in TouchInput
 * from its began until its end or cancel, and calls for an id without a live touch go nowhere. The
 * later tests cover an id that is started again, the trace records and a touch restarted from
 * inside a callback.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener_touch_one_by_one.h"
#include "engine/input/touch.h"
#include "engine/input/touch_input.h"
#include "engine/trace/trace.h"
#include "input_test_support.h"
#include "support/engine_test.h"
#include "support/json_lines.h"
#include "support/temp_dir.h"

using namespace engine;
using input_test::Log;

namespace {

class TouchInputTest : public testing_support::EngineTest {
 protected:
  // A fixed-priority listener that claims everything and logs each phase with the touch's
  // id, location, previous location and start.
  void SetUp() override {
    // The base set-up comes first, before the director is used below.
    EngineTest::SetUp();
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* t, Event*) {
      note("began", t);
      return true;
    };
    listener->onTouchMoved = [this](Touch* t, Event*) { note("moved", t); };
    listener->onTouchEnded = [this](Touch* t, Event*) { note("ended", t); };
    listener->onTouchCancelled = [this](Touch* t, Event*) { note("cancelled", t); };
    director->getEventDispatcher().addEventListenerWithFixedPriority(listener, 1);
  }
  // Stores values rather than the pointer, since a later move changes what the touch reports.
  void note(const char* phase, Touch* t) {
    seen.push_back({phase, t->getId(), t->getLocation(), t->getPreviousLocation(),
                    t->getStartLocation(), t->getDelta()});
  }

  struct Seen {
    std::string phase;
    int id;
    Vec2 location, previous, start, delta;
  };
  std::vector<Seen> seen;
  TouchInput input;
};

TEST_F(TouchInputTest, ATouchRemembersWhereItStartedAndWhereItWas) {
  input.began(0, {10, 10});
  input.moved(0, {15, 12});
  input.moved(0, {20, 20});
  input.ended(0, {21, 22});
  // Stops the test here on a wrong count, because the loop below indexes the four expected rows by
  // the size of `seen`.
  ASSERT_EQ(seen.size(), 4u);
  struct Expected {
    const char* phase;
    Vec2 location, previous, delta;
  };
  // The previous location is that of the call before, and delta is the difference: (20, 20) - (15,
  // 12) = (5, 8). A began has nothing before it, so its previous location equals its own and delta
  // is zero.
  const Expected expected[] = {
      {"began", {10, 10}, {10, 10}, {0, 0}},
      {"moved", {15, 12}, {10, 10}, {5, 2}},
      {"moved", {20, 20}, {15, 12}, {5, 8}},
      {"ended", {21, 22}, {20, 20}, {1, 2}},
  };
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].phase, expected[i].phase);
    EXPECT_EQ(seen[i].location, expected[i].location);
    EXPECT_EQ(seen[i].previous, expected[i].previous);
    EXPECT_EQ(seen[i].delta, expected[i].delta);
    EXPECT_EQ(seen[i].start, Vec2(10, 10));
  }
  EXPECT_EQ(input.getLiveTouchCount(), 0u);
}

TEST_F(TouchInputTest, FingersAreTrackedApart) {
  input.began(0, {10, 10});
  input.began(1, {500, 500});
  input.moved(1, {510, 505});
  input.moved(0, {11, 10});
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[2].id, 1);
  // Finger 1 is measured from its own began, although finger 0 also began at another place.
  EXPECT_EQ(seen[2].previous, Vec2(500, 500));
  EXPECT_EQ(seen[3].id, 0);
  EXPECT_EQ(seen[3].previous, Vec2(10, 10));
  EXPECT_EQ(input.getLiveTouchCount(), 2u);
}

TEST_F(TouchInputTest, MovesAndEndsOfUnknownIdsAreIgnored) {
  input.moved(3, {1, 1});
  input.ended(3, {1, 1});
  input.cancelled(3, {1, 1});
  input.began(0, {10, 10});
  input.ended(0, {10, 10});
  input.moved(0, {12, 12});  // after its end the id is unknown again
  input.ended(0, {12, 12});
  // Of the seven calls, only the began and the first end of id 0 reach the listener.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].phase, "began");
  EXPECT_EQ(seen[1].phase, "ended");
}

TEST_F(TouchInputTest, ASecondBeganForALiveIdCancelsTheFirstTouch) {
  input.began(0, {10, 10});
  input.moved(0, {20, 20});
  Touch* first = input.getTouch(0);
  input.began(0, {300, 300});
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[2].phase, "cancelled");
  // The cancel reports the last known place of the old touch, not the (300, 300) of the new began.
  EXPECT_EQ(seen[2].location, Vec2(20, 20));
  EXPECT_EQ(seen[3].phase, "began");
  EXPECT_EQ(seen[3].start, Vec2(300, 300));
  EXPECT_NE(input.getTouch(0), first);
  input.moved(0, {301, 300});
  // The new touch starts its own history; nothing of (20, 20) remains.
  EXPECT_EQ(seen.back().previous, Vec2(300, 300));
}

TEST_F(TouchInputTest, InjectedTouchesAreTracedPhaseByPhase) {
  testing_support::TempDir dir;
  const std::string path = dir.file("trace.jsonl");
  ASSERT_TRUE(Trace::getInstance().open(path));
  input.began(2, {10.5f, 20});
  input.moved(2, {11, 21});
  input.moved(7, {0, 0});  // ignored, so not traced
  input.cancelled(2, {12, 22});
  Trace::getInstance().close();
  const std::vector<nlohmann::json> records = testing_support::readJsonLines(path);
  ASSERT_EQ(records.size(), 3u);
  const char* phases[] = {"began", "moved", "cancelled"};
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i]["kind"], "touch");
    EXPECT_EQ(records[i]["phase"], phases[i]);
    EXPECT_EQ(records[i]["id"], 2);
  }
  // 10.5 is exact as a float, so comparing it with a double needs no tolerance.
  EXPECT_EQ(records[0]["x"], 10.5);
  EXPECT_EQ(records[0]["y"], 20);
  EXPECT_EQ(records[2]["x"], 12);
}

TEST_F(TouchInputTest, AHandlerMayStartTheSameIdAgainWhileTheOldTouchEnds) {
  // Ending a touch from inside its own callback must not erase the new touch.
  auto* restarter = EventListenerTouchOneByOne::create();
  bool restarted = false;
  restarter->onTouchBegan = [](Touch*, Event*) { return true; };
  restarter->onTouchEnded = [this, &restarted](Touch*, Event*) {
    // Only the first end starts a new touch; later ends do nothing.
    if (restarted) return;
    restarted = true;
    input.began(0, {99, 99});
  };
  // Priority 2 places it after the fixture's listener at 1, which claims the same touch without
  // keeping it from this one.
  director->getEventDispatcher().addEventListenerWithFixedPriority(restarter, 2);
  input.began(0, {10, 10});
  input.ended(0, {10, 10});
  // The new touch began while ended() was still running for the old one, so clearing id 0
  // afterwards without checking which touch it holds would lose it.
  ASSERT_NE(input.getTouch(0), nullptr);
  EXPECT_EQ(input.getTouch(0)->getStartLocation(), Vec2(99, 99));
}

}  // namespace
