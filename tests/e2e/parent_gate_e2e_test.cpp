// The parental gate in the real game: scripts/parent_gate.txt opens the gate from the
// carousel's "More apps" hand, answers wrongly three times (on the pad and typed), and, asked
// again, rightly. Only the right answer runs the action behind the gate: the maker's page.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "support/headless_run.h"
#include "support/temp_dir.h"

namespace {

TEST(ParentGateEndToEnd, ThreeWrongAnswersOpenNothingAndTheRightOneOpensTheMakersPage) {
  testing_support::TempDir dir;
  const testing_support::HeadlessRun run =
      testing_support::runHeadless(GLEBNIK_EXECUTABLE, GLEBNIK_BAKED_ASSETS, dir,
                                   {"--script", GLEBNIK_E2E_SCRIPTS "/parent_gate.txt"});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  std::vector<nlohmann::json> gate, results, urls;
  int moreAppsLogged = 0;
  for (const nlohmann::json& r : run.trace) {
    const std::string kind = r.value("kind", "");
    if (kind == "bridge" && r.value("op", "") == "parentGate") gate.push_back(r);
    if (kind == "bridge" && r.value("op", "") == "parentControlResult") results.push_back(r);
    if (kind == "url") urls.push_back(r);
    if (kind == "analytics" && r.value("name", "") == "Open MoreApps") ++moreAppsLogged;
  }
  std::vector<std::string> steps;
  for (const nlohmann::json& r : gate) {
    std::string step = r["step"];
    if (step == "answered") step += r["right"] ? " right" : " wrong";
    if (step == "closed") step += r["passed"] ? " passed" : " not passed";
    steps.push_back(step);
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"shown", "answered wrong", "answered wrong",
                                             "answered wrong", "closed not passed", "shown",
                                             "answered right", "closed passed"}));
  ASSERT_EQ(results.size(), 2u);
  EXPECT_FALSE(results[0]["passed"]);
  EXPECT_TRUE(results[1]["passed"]);
  // The page opens once, after the right answer, and never before it.
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0]["url"], "https://play.google.com/store/apps/developer?id=GLEBNIK&hl=EN");
  EXPECT_GE(urls[0]["frame"].get<int>(), results[1]["frame"].get<int>());
  EXPECT_EQ(moreAppsLogged, 1);

  // The gate was on the screen: the OK key's green where the script taps it.
  engine::Image shot;
  ASSERT_TRUE(shot.initWithImageFile(dir.file("shots/gate_open.png")));
  const std::vector<uint8_t> rgba = shot.toRGBA();
  const int x = 1162 - 30, yUp = 187 - 30;
  const uint8_t* p = &rgba[(size_t(shot.getHeight() - 1 - yUp) * shot.getWidth() + x) * 4];
  EXPECT_GT(p[1], p[0] + 60);
  EXPECT_GT(p[1], p[2] + 40);
}

}  // namespace
