// The settings walk in the real game (scripts/settings_walk.txt) against a newsletter service
// the test runs on loopback: the language and the sound switch are stored, the sign-up sends
// one GET with the address encoded, the thank-you comes, the next lesson is silent, and the
// address typed appears in no trace, log or output. The game reads its deployment settings from an
// asset tree of links to the baked one, with its own "Deployment.xml" pointing at the loopback
// service.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/net/loopback_server.h"
#include "support/headless_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SettingsEndToEnd, TheWalkStoresTheChoicesAndSignsUpWithoutLoggingTheAddress) {
  net_testing::LoopbackServer server([](const net_testing::ReceivedRequest&) {
    return net_testing::Reply{200, R"({"result":"success","msg":"Almost finished..."})", "", 0};
  });
  testing_support::TempDir dir;
  const fs::path assets = dir.path() / "assets";
  fs::create_directories(assets);
  for (const fs::directory_entry& entry : fs::directory_iterator(GLEBNIK_BAKED_ASSETS))
    if (entry.path().filename() != "Deployment.xml")
      fs::create_symlink(entry.path(), assets / entry.path().filename());
  const std::string baked = readAll(std::string(GLEBNIK_BAKED_ASSETS) + "/Deployment.xml");
  const std::string key = "<Address key=\"NEWSLETTER_ENDPOINT\" url=\"";
  const size_t at = baked.find(key);
  ASSERT_NE(at, std::string::npos);
  const size_t end = baked.find('"', at + key.size());
  std::string deployment = baked;
  deployment.replace(at + key.size(), end - at - key.size(), server.url("/subscribe/post-json"));
  dir.write("assets/Deployment.xml", deployment);

  const testing_support::HeadlessRun run = testing_support::runHeadless(
      GLEBNIK_EXECUTABLE, assets.string(), dir,
      {"--size", "1480x720", "--script", GLEBNIK_E2E_SCRIPTS "/settings_walk.txt"});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  // One sign-up, as the service reads it.
  const std::vector<net_testing::ReceivedRequest> got = server.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "GET");
  EXPECT_NE(got[0].target.find("/subscribe/post-json?u="), std::string::npos);
  EXPECT_NE(got[0].target.find("&EMAIL=anna%40example.com&b_"), std::string::npos);

  std::vector<std::string> http;
  std::vector<std::string> dests;
  for (const nlohmann::json& r : run.trace) {
    const std::string kind = r.value("kind", "");
    if (kind == "http")
      http.push_back(r.value("op", "") + " " + std::to_string(r.value("status", 0)));
    if (kind == "analytics" && r.value("name", "") == "Open Link")
      dests.push_back(r["params"].value("dest", ""));
  }
  EXPECT_EQ(http, (std::vector<std::string>{"request 0", "response 200"}));

  // From the moment the sound is switched off nothing plays, the next lesson included; the
  // walk reaches that lesson, in Portuguese.
  int soundOffFrame = -1, lessonFrame = -1, playedAfter = 0;
  for (const nlohmann::json& r : run.trace) {
    const std::string kind = r.value("kind", "");
    if (kind == "settings" && r.value("key", "") == "SOUND_ON_OFF" && r.value("value", "") == "!")
      soundOffFrame = r.value("frame", -1);
    if (kind == "scene" && r.value("scene", "") == "Clay") lessonFrame = r.value("frame", -1);
    if (kind == "audio" && r.value("op", "") == "play" && soundOffFrame >= 0) ++playedAfter;
  }
  EXPECT_GE(soundOffFrame, 0);
  EXPECT_GT(lessonFrame, soundOffFrame);
  EXPECT_EQ(playedAfter, 0);
  EXPECT_EQ(dests, std::vector<std::string>{"Email"});

  // The choices are stored.
  const nlohmann::json settings =
      nlohmann::json::parse(readAll(dir.file("writable/settings.json")), nullptr, false);
  ASSERT_TRUE(settings.is_object());
  EXPECT_EQ(settings.value("LANG", ""), "BR");
  EXPECT_EQ(settings.value("SOUND_ON_OFF", ""), "!");

  // The address never leaves the scene but in the request.
  const std::string trace = readAll(dir.file("trace.jsonl"));
  const std::string analytics = readAll(dir.file("writable/analytics.jsonl"));
  for (const std::string& piece : {std::string("anna"), std::string("example.com")}) {
    EXPECT_EQ(trace.find(piece), std::string::npos) << piece;
    EXPECT_EQ(analytics.find(piece), std::string::npos) << piece;
    EXPECT_EQ(run.out.find(piece), std::string::npos) << piece;
    EXPECT_EQ(run.err.find(piece), std::string::npos) << piece;
  }
  for (const char* shot :
       {"03_settings_en.png", "05_sound_off.png", "06_info.png", "08_bad_address.png",
        "10_thank_you.png", "13_back_to_carousel.png", "14_silent_lesson.png"})
    EXPECT_TRUE(fs::exists(dir.file(std::string("shots/") + shot))) << shot;
}

}  // namespace
