// The real glebnik, started as a separate process: headless with a fixed step on Mesa EGL,
// against the baked assets. The launch record for several screens, the start language from
// the command line and the device, and the intro as it is drawn and heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "support/headless_run.h"
#include "support/json_lines.h"
#include "support/temp_dir.h"

namespace {

struct Outcome : testing_support::HeadlessRun {
  std::vector<nlohmann::json> records(const std::string& kind) const {
    std::vector<nlohmann::json> found;
    for (const nlohmann::json& record : trace)
      if (record.value("kind", "") == kind) found.push_back(record);
    return found;
  }
};

class LaunchEndToEnd : public ::testing::Test {
 protected:
  // glebnik with the baked assets, a writable folder and a trace of this test, then `args`.
  Outcome glebnik(const std::vector<std::string>& args, const std::string& writable = "writable") {
    Outcome run;
    static_cast<testing_support::HeadlessRun&>(run) =
        testing_support::runHeadless(GLEBNIK_EXECUTABLE, GLEBNIK_BAKED_ASSETS, dir, args, writable);
    return run;
  }

  testing_support::TempDir dir;
};

size_t count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++n;
  return n;
}

struct Shot {
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  // Pixels clearly not white (the clay letters, their shadow) inside a rectangle, y down.
  int coloured(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        if (std::min({p[0], p[1], p[2]}) < 200) ++n;
      }
    return n;
  }
};

Shot load(const std::string& path) {
  engine::Image image;
  EXPECT_TRUE(image.initWithImageFile(path)) << path;
  return {image.toRGBA(), image.getWidth(), image.getHeight()};
}

TEST_F(LaunchEndToEnd, TheIntroIsDrawnAndHeardOnAWideScreen) {
  dir.write("intro.script", "wait 0.3\nshot early.png\nwait 2.7\nshot late.png\n");
  const Outcome run = glebnik({"--size", "2340x1080", "--seconds", "4", "--device-lang", "en",
                               "--script", dir.file("intro.script")});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  const std::vector<nlohmann::json> launches = run.records("launch");
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0]["metrics"],
            nlohmann::json::parse(R"({"visibleWidth":2340,"visibleHeight":1080,
               "figureAreaWidth":1170,"layoutScale":0.703125,"textureScale":1.40625,
               "photoScale":0.9140625,"narrowScreen":false})"));
  EXPECT_EQ(launches[0].value("language", ""), "EN");

  // The intro runs first; once its animation has played the carousel takes its place.
  const std::vector<nlohmann::json> scenes = run.records("scene");
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[0].value("scene", ""), "Intro");
  EXPECT_EQ(scenes[0].value("op", ""), "run");
  EXPECT_EQ(scenes[1].value("scene", ""), "Sets");
  EXPECT_EQ(scenes[1].value("op", ""), "replace");
  EXPECT_GE(scenes[1].value("t", 0.0), 3.11 - 1e-6);

  std::vector<nlohmann::json> plays;
  for (const nlohmann::json& record : run.records("audio"))
    if (record.value("op", "") == "play") plays.push_back(record);
  // The jingle, and nothing else until the carousel starts its music.
  ASSERT_GE(plays.size(), 1u);
  EXPECT_EQ(plays[0].value("path", ""), "SOUND_DESIGN/tobrik_audio.mp3");
  for (size_t i = 1; i < plays.size(); ++i)
    EXPECT_GE(plays[i].value("t", 0.0), scenes[1].value("t", 0.0)) << plays[i].dump();
  EXPECT_GE(plays[0].value("id", -1), 0) << "the baked jingle should decode";
  EXPECT_NEAR(plays[0].value("t", -1.0), 0.5, 1e-9);

  EXPECT_EQ(count(run.out, "Error parsing 4"), 0u) << run.out;
  // Under real GL every program compiles and every start-up file that exists reads.
  EXPECT_EQ(count(run.err, "shader:"), 0u) << run.err;
  EXPECT_EQ(count(run.err, "image:"), 0u) << run.err;
  EXPECT_EQ(count(run.out, "logo frames are missing"), 0u) << run.out;

  // The analytics session opens at the launch and closes when the process ends.
  std::vector<std::string> sessions;
  for (const nlohmann::json& record :
       testing_support::readJsonLines(dir.file("writable/analytics.jsonl")))
    sessions.push_back(record.value("type", ""));
  EXPECT_EQ(sessions, (std::vector<std::string>{"session_start", "session_end"}));

  // Before 0.8 s the still first frame is the empty table: all white. At 3.0 s the nearly finished
  // name stands in the middle, on white up to the screen's edges.
  const Shot early = load(dir.file("shots/early.png"));
  ASSERT_EQ(early.width, 2340);
  ASSERT_EQ(early.height, 1080);
  EXPECT_EQ(early.coloured(0, 0, 2340, 1080), 0);
  const Shot late = load(dir.file("shots/late.png"));
  ASSERT_EQ(late.width, 2340);
  EXPECT_GT(late.coloured(870, 390, 1470, 690), 20000);
  EXPECT_EQ(late.coloured(0, 0, 2340, 300), 0);
  EXPECT_EQ(late.coloured(0, 780, 2340, 1080), 0);
}

// A wrong --assets used to run a blank game that exited 0: now one line and exit code 2,
// before any window or scene.
TEST_F(LaunchEndToEnd, AnAssetFolderWithoutTheGameStopsWithOneLine) {
  std::filesystem::create_directories(dir.file("empty"));
  dir.write("unrelated/readme.txt", "not a game");
  dir.write("a-file", "not a folder");
  for (const std::string& folder :
       {dir.file("empty"), dir.file("missing"), dir.file("unrelated"), dir.file("a-file")}) {
    SCOPED_TRACE(folder);
    const Outcome run = glebnik({"--assets", folder, "--frames", "1"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(count(run.err, "\n"), 1u) << run.err;
    EXPECT_NE(run.err.find(folder), std::string::npos) << run.err;
    EXPECT_TRUE(run.records("scene").empty());
  }
}

TEST_F(LaunchEndToEnd, TheLaunchRecordFollowsTheWindowSize) {
  struct Case {
    const char* size;
    int width, height, figureAreaWidth;
    double layoutScale;
    bool narrow;
  };
  const Case cases[] = {
      {"1024x768", 1024, 768, 640, 0.5, true},
      {"1334x750", 1334, 750, 750, 0.58, false},
      {"1400x1000", 1400, 1000, 900, 1000 / 1536.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const Outcome run = glebnik({"--size", c.size, "--frames", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<nlohmann::json> launches = run.records("launch");
    ASSERT_EQ(launches.size(), 1u);
    const nlohmann::json& metrics = launches[0]["metrics"];
    EXPECT_EQ(metrics.value("visibleWidth", 0), c.width);
    EXPECT_EQ(metrics.value("visibleHeight", 0), c.height);
    EXPECT_EQ(metrics.value("figureAreaWidth", 0), c.figureAreaWidth);
    EXPECT_FLOAT_EQ(metrics.value("layoutScale", 0.0f), static_cast<float>(c.layoutScale));
    EXPECT_FLOAT_EQ(metrics.value("textureScale", 0.0f), static_cast<float>(2 * c.layoutScale));
    EXPECT_EQ(metrics.value("narrowScreen", !c.narrow), c.narrow);
  }
}

TEST_F(LaunchEndToEnd, TheStartLanguageComesFromLangTheStoreOrTheDevice) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* writable;
    const char* language;
    bool complains;
  };
  const Case cases[] = {
      {"--lang", {"--lang", "DE"}, "a", "DE", false},
      {"the stored language of the run before", {}, "a", "DE", false},
      {"--lang over the stored one", {"--lang", "JP"}, "a", "JP", false},
      {"a Portuguese device on the first start", {"--device-lang", "pt"}, "b", "BR", false},
      {"any other device", {"--device-lang", "fr"}, "c", "EN", false},
      {"an unknown code keeps the stored one", {"--lang", "XX"}, "a", "JP", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--frames", "1"});
    const Outcome run = glebnik(args, c.writable);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<nlohmann::json> launches = run.records("launch");
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].value("language", ""), c.language);
    EXPECT_EQ(count(run.err, "unknown language"), c.complains ? 1u : 0u) << run.err;
  }
}

}  // namespace

// ---- --open: straight into a lesson ----

TEST_F(LaunchEndToEnd, OpenWithAnUnknownNameNamesTheCharactersAndExitsWithTwo) {
  const Outcome run = glebnik({"--open", "Dragon", "--frames", "3"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("\"Dragon\""), std::string::npos) << run.err;
  for (const char* name : {"BUNNY", "CATERPILLAR", "PTERO", "DRAGONFLY", "PARROT", "HEDGEHOG"})
    EXPECT_NE(run.err.find(name), std::string::npos) << name;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_TRUE(run.records("scene").empty()) << "no scene is shown";
}

TEST_F(LaunchEndToEnd, HoldingNextFromTheFirstStepReachesTheFinalSceneWithoutActionSounds) {
  // The next button of a 1480 × 720 screen (very wide: 30 units in, layoutScale 0.46875).
  dir.write("held.script",
            "wait 0.5\ndown 1436 60\nuntil scene FinalScene 120\nup 1436 60\n"
            "wait 0.5\nquit\n");
  const Outcome run = glebnik({"--open", "bUnNy", "--script", dir.file("held.script")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> pushed;
  for (const nlohmann::json& scene : run.records("scene"))
    if (scene.value("op", "") == "push") pushed.push_back(scene.value("scene", ""));
  EXPECT_EQ(pushed, (std::vector<std::string>{"Clay", "FinalScene"}));
  // What plays only at normal speed: a shaping step's narration and its hands' sound (named
  // after the hands model), and the flights' sounds. A Disappearance step speaks at any speed.
  const std::string script = testing_support::readFile(GLEBNIK_BAKED_ASSETS "/Bunny/Bunny.xml");
  std::set<std::string> normalSpeedOnly;
  const std::regex action(R"(<Action\b([^>]*)>([\s\S]*?)</Action>)");
  for (std::sregex_iterator it(script.begin(), script.end(), action), end; it != end; ++it) {
    std::smatch m;
    const std::string head = (*it)[1], body = (*it)[2];
    if (std::regex_search(body, m, std::regex(R"(<EN text="\[(\w+)\]")")))
      normalSpeedOnly.insert("EN/" + m[1].str() + ".mp3");
    if (std::regex_search(head, m, std::regex(R"(type="([A-Za-z0-9_]+))")))
      normalSpeedOnly.insert("SOUND_DESIGN/" + m[1].str() + ".mp3");
  }
  ASSERT_FALSE(normalSpeedOnly.empty());
  const double fastFrom = 1.5;  // 1 s after the finger went down
  int early = 0;
  for (const nlohmann::json& audio : run.records("audio")) {
    if (audio.value("op", "") != "play") continue;
    const std::string path = audio.value("path", "");
    const double t = audio.value("t", 0.0);
    const bool gated = normalSpeedOnly.count(path) || path.rfind("SOUND_DESIGN/Part_Fly", 0) == 0;
    if (!gated) continue;
    if (t < fastFrom)
      ++early;
    else
      ADD_FAILURE() << path << " played at " << t << " s, while fast";
  }
  EXPECT_GT(early, 0) << "the first step speaks and its hands sound at normal speed";
}
