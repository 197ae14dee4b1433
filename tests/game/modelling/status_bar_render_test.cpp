// The progress bar drawn for real: the game's own fill shader cuts the fill where "percent"
// says, over the background, offscreen with EGL.
#include <gtest/gtest.h>

#include "engine/io/file_utils.h"
#include "engine/render/shader_cache.h"
#include "engine/render/texture_cache.h"
#include "game/modelling/widget_fixture.h"
#include "modelling/status_bar.h"
#include "support/render_fixture.h"
#include "support/temp_dir.h"

namespace {

using engine::Color4B;
using render_testing::near;

const Color4B kBlue{0, 0, 255, 255};
const Color4B kRed{255, 0, 0, 255};

// File utilities and both caches are process-wide, so SetUp() saves the search paths and
// TearDown() puts them back and empties the caches. Otherwise later tests would look in this
// test's temporary folder or reuse its textures.
class StatusBarRenderTest : public render_testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    savedSearchPaths = files.getSearchPaths();
    files.setSearchPaths({dir.file("assets")});
    widget_test::writePng(dir, "Shared/Textures/progressbarbg.png", 100, 20, kBlue);
    widget_test::writePng(dir, "Shared/Textures/progressbarc.png", 100, 20, kRed);
    widget_test::registerProgressBarProgram(dir);
  }
  void TearDown() override {
    // Shaders and textures are dropped before the base fixture shuts rendering down.
    engine::ShaderCache::getInstance().removeAll();
    engine::TextureCache::getInstance().removeAllTextures();
    files.setSearchPaths(savedSearchPaths);
    RenderTest::TearDown();
  }

  testing_support::TempDir dir;
  engine::FileUtils& files = engine::FileUtils::getInstance();
  std::vector<std::string> savedSearchPaths;
};

TEST_F(StatusBarRenderTest, TheFillShowsUpToItsPercent) {
  engine::Scene* scene = runScene();
  StatusBar* bar = StatusBar::createWithOutBals();
  ASSERT_NE(bar, nullptr);
  bar->setPosition(64, 64);  // x 14 .. 114
  bar->setVisible(true);
  scene->addChild(bar);

  struct Case {
    float percent;
    int x;
    Color4B expected;
  };
  // The bar is 100 wide from x 14, so 0.25 ends the fill at x 39 and 0.5 at x 64. Samples sit on
  // both sides of each edge, a few pixels off to avoid blending. x 16 is blue at 0 and red at 1,
  // which shows that the fill and not the position decides.
  const Case cases[] = {
      {0.0f, 16, kBlue}, {0.25f, 30, kRed}, {0.25f, 45, kBlue}, {0.5f, 60, kRed},
      {0.5f, 70, kBlue}, {1.0f, 112, kRed}, {1.0f, 16, kRed},
  };
  for (const Case& c : cases) {
    // One bar serves all cases, so each new percent must also replace the one before it.
    bar->setProgressWithOutHide(c.percent);
    const render_testing::Pixels pixels = frame();
    const Color4B got = pixels.at(c.x, 64);
    EXPECT_TRUE(near(got, c.expected))
        << "percent " << c.percent << " at x " << c.x << ": " << render_testing::describe(got);
  }
}

}  // namespace
