// The menus in the real game: scripts/menus_walk.txt walks from the intro through every set,
// opens this game's set, chooses each character in turn (its colours scene, then back), opens
// and closes a formula, starts the last one's lesson and comes home. The trace must show the
// scenes in that order, each character chosen once, and the carousel under everything; no
// frame or description may be missing; each loading screen is drawn before its colours scene is
// built; and after the lesson the carousel is in character mode.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "support/headless_run.h"
#include "support/temp_dir.h"

namespace {

// Pixels darker than the white and grey backgrounds inside a rectangle (origin top-left).
int coloured(const engine::Image& image, int x0, int y0, int x1, int y1) {
  const std::vector<uint8_t> rgba = image.toRGBA();
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * image.getWidth() + x) * 4];
      if (std::min({p[0], p[1], p[2]}) < 180) ++n;
    }
  return n;
}

TEST(MenusEndToEnd, FromTheIntroThroughEveryScreenToALessonAndHome) {
  testing_support::TempDir dir;
  const testing_support::HeadlessRun run =
      testing_support::runHeadless(GLEBNIK_EXECUTABLE, GLEBNIK_BAKED_ASSETS, dir,
                                   {"--script", GLEBNIK_E2E_SCRIPTS "/menus_walk.txt"});
  const std::string& out = run.out;
  const std::string& err = run.err;
  ASSERT_EQ(run.exitCode, 0) << err;

  std::vector<std::string> scenes;
  std::vector<std::string> figures;
  for (const nlohmann::json& record : run.trace) {
    const std::string kind = record.value("kind", "");
    if (kind == "scene")
      scenes.push_back(record.value("op", "") + " " + record.value("scene", "") + " " +
                       std::to_string(record.value("depth", 0)));
    if (kind == "analytics" && record.value("name", "") == "Open")
      figures.push_back(record["params"].value("figure", ""));
  }
  std::vector<std::string> expected = {"run Intro 1", "replace Sets 1"};
  for (int i = 0; i < 6; ++i) {
    expected.push_back("push Loading 2");
    expected.push_back("replace Start 2");
    expected.push_back(i < 5 ? "pop Sets 1" : "replace Clay 2");
  }
  expected.push_back("pop Sets 1");
  EXPECT_EQ(scenes, expected);
  EXPECT_EQ(figures, (std::vector<std::string>{"Bunny", "Caterpillar", "Ptero", "Dragonfly",
                                               "Parrot", "Hedgehog"}));

  // Each loading screen is drawn (its push is applied in the frame that draws it) before the
  // colours scene is built, and the colours scene follows in the very next frame.
  int loadingFrame = -1;
  int checkedLoads = 0;
  for (const nlohmann::json& record : run.trace) {
    const std::string kind = record.value("kind", "");
    const int frame = record.value("frame", -1);
    if (kind == "scene" && record.value("op", "") == "push" &&
        record.value("scene", "") == "Loading")
      loadingFrame = frame;
    if (kind == "config" && record.value("op", "") == "create" && loadingFrame >= 0) {
      EXPECT_EQ(frame, loadingFrame + 1)
          << "the colours scene of " << record.value("name", "") << " was built in frame " << frame
          << ", the loading screen came in frame " << loadingFrame;
      ++checkedLoads;
      loadingFrame = -1;
    }
    if (kind == "scene" && record.value("op", "") == "replace" &&
        record.value("scene", "") == "Start") {
      EXPECT_EQ(loadingFrame, -1) << "a colours scene came without its configuration";
    }
  }
  EXPECT_EQ(checkedLoads, 6);

  EXPECT_EQ(out.find("Error parsing"), std::string::npos) << out;
  EXPECT_EQ(err.find("atlases"), std::string::npos) << err;

  // At the start the set row with its title; after the lesson the character row: the home
  // button at the top right, no more-apps hand at the bottom left.
  engine::Image start;
  ASSERT_TRUE(start.initWithImageFile(dir.file("shots/carousel.png")));
  EXPECT_GT(coloured(start, 400, 0, 1080, 120), 2000);  // "Clay Friends"
  EXPECT_GT(coloured(start, 0, 640, 80, 720), 200);     // the hand
  engine::Image after;
  ASSERT_TRUE(after.initWithImageFile(dir.file("shots/row_after_lesson.png")));
  EXPECT_GT(coloured(after, 1380, 0, 1480, 100), 500);  // the home button
  EXPECT_EQ(coloured(after, 0, 640, 80, 720), 0);
  EXPECT_GT(coloured(after, 500, 150, 980, 550), 5000);  // the centred figure
}

}  // namespace
