/*
 * Steps the director frame by frame and checks when scene switches, scheduled ticks, posted
 * functions and scene-ended hooks take effect. A switch changes the scene stack at once but the
 * running scene only in the next frame, so the tests call frames() before they look at the result.
 * Scenes from makeScene() write to the fixture's shared log, which shows the order of exits and
 * entries.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"
#include "support/engine_test.h"

using namespace engine;

namespace {

class DirectorTest : public testing_support::EngineTest {
 protected:
  std::vector<std::string> log;
  // A scene whose enter and exit are logged under its name.
  Scene* makeScene(const std::string& name) {
    Scene* scene = Scene::create();
    scene->setName(name);
    // The name is copied into the callbacks because they run after the argument is gone. They also
    // hold the fixture, whose log must still exist whenever such a scene enters or exits.
    scene->setOnEnterCallback([this, name] { log.push_back("enter " + name); });
    scene->setOnExitCallback([this, name] { log.push_back("exit " + name); });
    return scene;
  }
  std::string running() const {
    return director->getRunningScene() ? director->getRunningScene()->getName() : "";
  }
};

TEST_F(DirectorTest, SwitchesTakeEffectAtTheNextFrame) {
  director->runWithScene(makeScene("A"));
  EXPECT_EQ(running(), "");
  frames(1);
  EXPECT_EQ(running(), "A");
  director->pushScene(makeScene("B"));
  EXPECT_EQ(running(), "A");
  EXPECT_EQ(director->getSceneStackSize(), 2u);  // the stack itself changes at once
  frames(1);
  EXPECT_EQ(running(), "B");
  EXPECT_EQ(log, (std::vector<std::string>{"enter A", "exit A", "enter B"}));
}

TEST_F(DirectorTest, StackOperations) {
  struct Case {
    const char* what;
    std::vector<std::string> ops;  // "push X", "replace X", "pop", "popTo N"
    std::string running;
    size_t depth;
    bool ending;
    bool sameFrame = false;  // all ops in one frame, or a frame after each
  };
  // Each case starts with A already running at depth 1. "push B", "replace C" therefore leaves A
  // and C, depth 2, and "popTo 2" on A, B, C leaves A and B. Popping the last scene empties the
  // stack, yet A is still the running scene while the director is ending.
  const Case cases[] = {
      {"push then pop returns", {"push B", "pop"}, "A", 1, false},
      {"replace keeps depth", {"push B", "replace C"}, "C", 2, false},
      {"pop to level 1 from 4", {"push B", "push C", "push D", "popTo 1"}, "A", 1, false},
      {"pop to level 2", {"push B", "push C", "popTo 2"}, "B", 2, false},
      {"pop of the last scene ends", {"pop"}, "A", 0, true},
      {"several switches in one frame: the last wins", {"push B", "push C"}, "C", 3, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new director per case keeps depth and the ending state from carrying over. The fixture's
    // pointer must be fetched again, since the old instance is destroyed, and the new one set to
    // fixed steps.
    Director::destroyInstance();
    director = Director::getInstance();
    director->setFixedStep(true);
    director->runWithScene(makeScene("A"));
    frames(1);
    for (const std::string& op : c.ops) {
      if (op.rfind("push ", 0) == 0) director->pushScene(makeScene(op.substr(5)));
      if (op.rfind("replace ", 0) == 0) director->replaceScene(makeScene(op.substr(8)));
      // Compared whole, not by prefix, so that "popTo 1" is not also taken for a plain pop.
      if (op == "pop") director->popScene();
      if (op.rfind("popTo ", 0) == 0) director->popToSceneStackLevel(std::stoi(op.substr(6)));
      if (!c.sameFrame) frames(1);
    }
    frames(1);
    EXPECT_EQ(running(), c.running);
    EXPECT_EQ(director->getSceneStackSize(), c.depth);
    EXPECT_EQ(director->isEnding(), c.ending);
  }
}

TEST_F(DirectorTest, APoppedSceneIsCleanedUpAndTheCoveredOneEntersAgain) {
  Scene* a = makeScene("A");
  director->runWithScene(a);
  frames(1);
  int aTicks = 0;
  a->schedule([&](float) { ++aTicks; }, "tick");
  Scene* b = makeScene("B");
  int bTicks = 0;
  b->schedule([&](float) { ++bTicks; }, "tick");
  director->pushScene(b);
  frames(3);
  EXPECT_EQ(aTicks, 0);  // the push took effect before the first update
  EXPECT_EQ(bTicks, 3);
  director->popScene();
  frames(2);
  // A's tick outlived being covered by B, and it runs in the very frame that switches back: two
  // frames, two ticks.
  EXPECT_EQ(aTicks, 2);
  EXPECT_EQ(bTicks, 3);
  EXPECT_EQ(log.back(), "enter A");
  EXPECT_FALSE(director->getScheduler().isScheduled("tick", b));
}

TEST_F(DirectorTest, RunOnMainThreadIsSafeFromManyThreadsAndRunsInTheNextFrame) {
  std::atomic<int> posted{0};
  // A plain int is enough: the posted functions run inside frames(1) on this thread, after the
  // joins, and 8 threads times 1000 posts gives 8000.
  int ran = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) {
        director->runOnMainThread([&] { ++ran; });
        ++posted;
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(ran, 0);
  frames(1);
  EXPECT_EQ(ran, 8000);
}

TEST_F(DirectorTest, StoppedLoopAdvancesNothingAndFixedStepAdvancesExactly) {
  runScene();
  const double before = director->getTotalTime();
  frames(60);
  EXPECT_NEAR(director->getTotalTime() - before, 1.0, 1e-9);
  director->stopAnimation();
  const uint64_t framesBefore = director->getTotalFrames();
  frames(10);
  EXPECT_EQ(director->getTotalFrames(), framesBefore);
  director->startAnimation();
  frames(1);
  EXPECT_EQ(director->getTotalFrames(), framesBefore + 1);
  EXPECT_FLOAT_EQ(director->getDeltaTime(), 1.0f / 60.0f);
}

TEST_F(DirectorTest, PausedDirectorFreezesTimeButKeepsTheLoop) {
  Scene* scene = runScene();
  int ticks = 0;
  scene->schedule([&](float) { ++ticks; }, "tick");
  director->pause();
  frames(5);
  // Ticks missed while paused are not made up: five paused frames give 0, and the five after
  // resume() give exactly 5.
  EXPECT_EQ(ticks, 0);
  director->resume();
  frames(5);
  EXPECT_EQ(ticks, 5);
}

}  // namespace

// A node that says when it is destroyed.
class Watched : public Node {
 public:
  // autorelease() gives up the creator's reference, so once added the node lives only as long as
  // its parent scene keeps it.
  explicit Watched(bool* gone) : gone(gone) { autorelease(); }
  ~Watched() override { *gone = true; }

 private:
  // Not owned: the flag must outlive the node, whose destructor writes to it.
  bool* gone;
};

TEST_F(DirectorTest, SceneEndedHooksRunOnceTheEndedSceneIsGone) {
  // What each hook call saw: whether the scene that left was destroyed by then.
  std::vector<bool> calls;
  bool gone = false;
  director->addSceneEndedHook([&] { calls.push_back(gone); });
  director->runWithScene(makeScene("A"));
  frames(1);
  Scene* b = makeScene("B");
  b->addChild(new Watched(&gone));
  director->pushScene(b);
  frames(2);
  EXPECT_TRUE(calls.empty()) << "a push ends no scene";
  director->popScene();
  frames(3);
  EXPECT_EQ(calls, std::vector<bool>{true});

  struct Case {
    const char* what;
    std::function<void()> leave;
  };
  const Case cases[] = {
      {"replace", [&] { director->replaceScene(makeScene("D")); }},
      {"pop to level 1", [&] { director->popToSceneStackLevel(1); }},
  };
  // The director is not reset between cases. After the replace the stack is A, D, so the second
  // case pushes C onto A, D and popping to level 1 drops both C and D, still with a single hook
  // call.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    calls.clear();
    // Still true from the scene that left before; without the reset the hook would record true
    // even if C were alive.
    gone = false;
    Scene* c1 = makeScene("C");
    c1->addChild(new Watched(&gone));
    director->pushScene(c1);
    frames(1);
    c.leave();
    frames(2);
    EXPECT_EQ(calls, std::vector<bool>{true});
  }
}
