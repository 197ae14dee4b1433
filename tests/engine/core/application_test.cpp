/*
 * Checks the lifetime of the single Application instance and how its background and foreground
 * calls stop and restart the director's frames. The tests call these hooks directly, with no event
 * loop, and advance the director with frames() in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "support/engine_test.h"

using namespace engine;

namespace {

// An application like a game's: it pauses the frame loop in the background.
class RecordingApp : public Application {
 public:
  std::vector<std::string> calls;
  bool applicationDidFinishLaunching() override {
    calls.push_back("launch");
    Director::getInstance()->runWithScene(Scene::create());
    return true;
  }
  void applicationDidEnterBackground() override {
    calls.push_back("background");
    Director::getInstance()->stopAnimation();
  }
  void applicationWillEnterForeground() override {
    calls.push_back("foreground");
    Director::getInstance()->startAnimation();
  }
};

class ApplicationTest : public testing_support::EngineTest {};

TEST_F(ApplicationTest, TheOneApplicationIsReachableForItsLifetime) {
  EXPECT_EQ(Application::getInstance(), nullptr);
  {
    // Construction registers the instance and destruction clears it, so this block bounds the time
    // in which getInstance() is not null.
    RecordingApp app;
    EXPECT_EQ(Application::getInstance(), &app);
    SurfaceAttributes attrs = app.surfaceAttributes();
    EXPECT_EQ(attrs.depth, 24);
    EXPECT_EQ(attrs.stencil, 8);
  }
  EXPECT_EQ(Application::getInstance(), nullptr);
}

TEST_F(ApplicationTest, BackgroundStopsFramesAndForegroundResumesWithoutAJump) {
  RecordingApp app;
  ASSERT_TRUE(app.applicationDidFinishLaunching());
  frames(10);
  const double t = director->getTotalTime();
  app.applicationDidEnterBackground();
  frames(100);
  // The 100 frames asked for while stopped add no time. The first frame after the restart then
  // adds a single 1/60 s step, with nothing made up for the gap.
  EXPECT_DOUBLE_EQ(director->getTotalTime(), t);
  app.applicationWillEnterForeground();
  frames(1);
  EXPECT_NEAR(director->getTotalTime() - t, 1.0 / 60.0, 1e-9);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"launch", "background", "foreground"}));
  ASSERT_NE(director->getRunningScene(), nullptr);
}

}  // namespace
