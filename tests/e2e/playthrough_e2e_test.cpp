// The playthrough `make run` plays without a display (tools/demo.script, run by tools/run-game):
// from the intro through the menus, a whole lesson at normal speed with 360 turns, the finale,
// a saved photo card and the settings, in the real game. It must run to its end, silently on
// standard error, through the scenes in order, leaving the card and the language behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/headless_run.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

TEST(PlaythroughEndToEnd, TheDemoPlaysFromTheIntroToTheSettings) {
  testing_support::TempDir dir;
  testing_support::ScopedEnv home("HOME", dir.file("home"));
  testing_support::ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  const std::string camera = std::string(GLEBNIK_BAKED_ASSETS) + "/Shared/Finish/Bunny.jpg";
  const testing_support::HeadlessRun run =
      testing_support::runHeadless(GLEBNIK_EXECUTABLE, GLEBNIK_BAKED_ASSETS, dir,
                                   {"--camera-image", camera, "--script", GLEBNIK_DEMO_SCRIPT});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "") << "the demo says nothing on standard error";

  std::vector<std::string> scenes;
  bool closed = false, brazilian = false;
  int shots = 0;
  for (const nlohmann::json& r : run.trace) {
    const std::string kind = r.value("kind", "");
    if (kind == "scene" && r.value("op", "") != "pop") scenes.push_back(r.value("scene", ""));
    if (kind == "event" && r.value("name", "") == "animalWillClose") closed = true;
    if (kind == "settings" && r.value("key", "") == "LANG" && r.value("value", "") == "BR")
      brazilian = true;
    if (kind == "shot") ++shots;
  }
  EXPECT_EQ(scenes, (std::vector<std::string>{"Intro", "Sets", "Loading", "Start", "Clay",
                                              "FinalScene", "ShareScene"}));
  EXPECT_TRUE(closed) << "saving the card closes the lesson";
  EXPECT_TRUE(brazilian) << "the settings' BR flag is stored";
  EXPECT_TRUE(std::filesystem::exists(dir.file("writable/tobrik.png")));
  EXPECT_GE(shots, 30);
}

}  // namespace
