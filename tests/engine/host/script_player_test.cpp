// The input script played into a running director frame by frame: when each touch phase
// arrives, where drags pass, how long waits and holds last, and what `until event` accepts.
#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/host/input_script.h"
#include "engine/host/script_player.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener_touch_one_by_one.h"
#include "engine/input/touch.h"
#include "support/engine_test.h"

namespace {

struct Seen {
  int frame;
  char phase;  // b, m, e
  int id;
  engine::Vec2 at;
};

class ScriptPlayerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Scene* scene = runScene();
    auto* listener = engine::EventListenerTouchOneByOne::create();
    auto record = [this](char phase) {
      return [this, phase](engine::Touch* t, engine::Event*) {
        seen.push_back({frame, phase, t->getId(), t->getLocation()});
      };
    };
    listener->onTouchBegan = [this, record](engine::Touch* t, engine::Event* e) {
      record('b')(t, e);
      return true;
    };
    listener->onTouchMoved = record('m');
    listener->onTouchEnded = record('e');
    director->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, scene);
  }

  // Plays the script the way the host does: a step, then a frame; returns frames run.
  int play(const std::string& source, int maxFrames = 600) {
    engine::InputScript script;
    std::string error;
    EXPECT_TRUE(script.parse(source, "s.txt", &error)) << error;
    player = std::make_unique<engine::ScriptPlayer>(script);
    player->start();
    double clock = 0;
    for (frame = 0; frame < maxFrames; ++frame) {
      player->step(clock);
      if (player->isFinished() || player->wantsQuit() || player->hasFailed()) break;
      director->mainLoop();
      clock += director->getDeltaTime();
    }
    return frame;
  }

  std::vector<Seen> seen;
  int frame = 0;
  std::unique_ptr<engine::ScriptPlayer> player;
};

TEST_F(ScriptPlayerTest, TapIsDownInOneFrameAndUpInTheNext) {
  play("tap 10 20\ndown 5 6 1\nup 7 8 1\n");
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].phase, 'b');
  EXPECT_EQ(seen[1].phase, 'e');
  EXPECT_EQ(seen[1].frame, seen[0].frame + 1);
  EXPECT_EQ(seen[1].at, engine::Vec2(10, 20));
  EXPECT_EQ(seen[2].id, 1);
  EXPECT_EQ(seen[3].at, engine::Vec2(7, 8));
}

TEST_F(ScriptPlayerTest, WaitAndHoldLastTheirSecondsInFrames) {
  play("wait 0.5\nhold 1 2 0.25\n");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].frame, 30) << "half a second is 30 frames of 1/60 s";
  EXPECT_EQ(seen[1].frame, 45) << "then a quarter second held";
  EXPECT_EQ(seen[1].phase, 'e');
}

TEST_F(ScriptPlayerTest, DragMovesAlongTheLineAndEndsAtItsEnd) {
  play("drag 0 0 60 30 0.25\n");
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front().phase, 'b');
  EXPECT_EQ(seen.front().at, engine::Vec2(0, 0));
  EXPECT_EQ(seen.back().phase, 'e');
  EXPECT_EQ(seen.back().at, engine::Vec2(60, 30));
  EXPECT_EQ(seen.back().frame - seen.front().frame, 15);
  float lastX = -1;
  for (const Seen& s : seen) {
    if (s.phase != 'm') continue;
    EXPECT_GT(s.at.x, lastX) << "moves only forwards";
    EXPECT_NEAR(s.at.y, s.at.x / 2, 1e-3) << "on the straight line";
    lastX = s.at.x;
  }
}

TEST_F(ScriptPlayerTest, UntilEventMatchesNameAndPayload) {
  int posted = 0;
  // Posts SCORE 3 in frame 4 and SCORE 7 in frame 9 (frames count from 0).
  director->getRunningScene()->schedule(
      [&](float) {
        ++posted;
        if (posted == 5) director->getEventDispatcher().dispatchCustomEvent("SCORE", 3);
        if (posted == 10) director->getEventDispatcher().dispatchCustomEvent("SCORE", 7);
      },
      "post");
  play("until event SCORE 7 1\ndown 1 1\n");
  EXPECT_FALSE(player->hasFailed()) << player->getFailure();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].frame, 10) << "the payload 3 did not count; 7 did, so the next step runs";
}

TEST_F(ScriptPlayerTest, UntilEventTimesOutNamingTheLine) {
  play("wait 0.1\nuntil event NEVER 0.5\n");
  ASSERT_TRUE(player->hasFailed());
  EXPECT_EQ(player->getFailure(), "s.txt:2: until event NEVER timed out after 0.5 s");
}

TEST_F(ScriptPlayerTest, WithARealClockUntilAlsoWaitsItsTimeoutInRealTime) {
  // Game time races ahead (a fixed-step run of still frames) while the real clock moves
  // 0.01 s a frame: the timeout of 0.5 s comes after 50 real hundredths, not 30 game frames.
  double real = 100.0;
  engine::InputScript script;
  std::string error;
  ASSERT_TRUE(script.parse("until event NEVER 0.5\n", "s.txt", &error)) << error;
  player = std::make_unique<engine::ScriptPlayer>(script);
  player->setRealClock([&real] { return real; });
  player->start();
  double clock = 0;
  int frames = 0;
  for (; frames < 200 && !player->hasFailed(); ++frames) {
    player->step(clock);
    director->mainLoop();
    clock += director->getDeltaTime();
    real += 0.01;
  }
  EXPECT_TRUE(player->hasFailed());
  EXPECT_GE(frames, 50) << "timed out on game time alone";
  EXPECT_LE(frames, 53);
  // Without a real clock the same wait ends on game time alone: 30 frames of 1/60 s.
  const int gameFrames = play("until event NEVER 0.5\n");
  EXPECT_TRUE(player->hasFailed());
  EXPECT_LE(gameFrames, 32);
}

TEST_F(ScriptPlayerTest, ShotAndQuitStopWhereTheyAre) {
  play("shot a.png\nshot b.png\nquit\ntap 1 1\n");
  EXPECT_TRUE(player->wantsQuit());
  EXPECT_TRUE(seen.empty()) << "nothing after quit runs";
  EXPECT_EQ(player->takeShots(), (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_TRUE(player->takeShots().empty());
}

}  // namespace
