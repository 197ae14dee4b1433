// The parental gate in the real game: scripts/parent_gate.txt opens the gate from the
// carousel's "More apps" hand, answers wrongly three times (on the pad and typed), and, asked
// again, rightly. Only the right answer runs the action behind the gate: the maker's page.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "support/json_lines.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

TEST(ParentGateEndToEnd, ThreeWrongAnswersOpenNothingAndTheRightOneOpensTheMakersPage) {
  testing_support::TempDir dir;
  std::vector<std::string> args = {GLEBNIK_EXECUTABLE,
                                   "--headless",
                                   "--fixed-step",
                                   "--assets",
                                   GLEBNIK_BAKED_ASSETS,
                                   "--writable",
                                   dir.file("writable"),
                                   "--trace",
                                   dir.file("trace.jsonl"),
                                   "--screenshot-dir",
                                   dir.file("shots"),
                                   "--script",
                                   GLEBNIK_E2E_SCRIPTS "/parent_gate.txt"};
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, dir.file("out.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, dir.file("err.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&files);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << testing_support::readFile(dir.file("err.txt"));

  std::vector<nlohmann::json> gate, results, urls;
  int moreAppsLogged = 0;
  for (const nlohmann::json& r : testing_support::readJsonLines(dir.file("trace.jsonl"))) {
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
  EXPECT_NEAR(p[1], 0xC2, 10);
  EXPECT_LT(p[0], 0x60);
}

}  // namespace
