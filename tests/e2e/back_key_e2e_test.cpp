// The device's back key on every screen of the real game, one run per screen: the run walks
// there, presses back once (and, where the screen below must then take it, once more) and
// the trace tells what happened: the scene popped, an overlay closed, nothing, or the game
// ended.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "flow_trace.h"
#include "support/headless_run.h"
#include "support/temp_dir.h"

namespace {

using flow_trace::frameOf;
using flow_trace::ofKind;
using flow_trace::Records;
using nlohmann::json;

// The ways there, on a 1480 x 720 screen (points from the bottom left). The own set lies in
// the middle of the carousel and Bunny in the middle of its row; the gate asks five times five
// in a fixed-step run.
const std::string kIntro = "until scene Intro 5\nwait 1.0\n";
const std::string kSetRow = "until scene Sets 30\nwait 1\n";
const std::string kCharacterRow = kSetRow + "tap 740 360\nwait 2.5\n";
const std::string kColours = kCharacterRow + "tap 740 360\nuntil scene Start 10\nwait 1.0\n";
const std::string kModelling = kCharacterRow +
                               "tap 740 360\nuntil scene Start 10\nwait 0.5\ntap 370 360\n" +
                               "until scene Clay 10\nwait 1.0\n";
// The finger stays down: the 360 view is open when back comes.
const std::string k360 = kModelling + "down 1110 360\nwait 1.0\nmove 1190 360\nwait 0.2\n";
// The next button held fast-forwards the lesson to the final scene, in its first phase.
const std::string kFinal =
    kModelling + "down 1436 60\nuntil scene FinalScene 60\nup 1436 60\nwait 1.0\n";
// The camera button flies in (top right) once the praise has ended; the run hands over a
// picture as the camera's.
const std::string kPhoto = kFinal +
                           "until event AUDIO_FINISH DONE_FINISH_AUDIO 20\nwait 0.6\n"
                           "tap 1391 653\nuntil scene ShareScene 20\nwait 0.5\n";
const std::string kGate = kSetRow + "tap 1437 43\nwait 0.5\n";
const std::string kSettings = kGate + "text \"25\"\ntap 1162 187\nwait 0.5\n";
const std::string kInfo = kSettings + "tap 371 287\nwait 0.5\n";
const std::string kSignUp = kInfo + "tap 511 419\nwait 0.5\n";

enum class Back { Pop, Close, Ignored, Quit };

struct BackCase {
  const char* name;
  std::string way;  // script lines up to the key
  Back back;
  // Pop: the scene switch that follows ("pop Sets 1"). Close: the record that shows the
  // overlay closing, "KIND NAME" ("event runAnimation"; the gate's "bridge closed"; the click
  // of the set closing, "audio SOUND_DESIGN/T1.mp3").
  std::string mark;
  bool closesLesson = false;     // the character configuration goes with it
  bool secondBackQuits = false;  // the screen below takes the next back and ends the game
  std::string afterKey;          // script lines right after the key (a finger lifted)
};

void PrintTo(const BackCase& c, std::ostream* out) {
  *out << c.name;
}

bool hasShot(const Records& trace, const std::string& name) {
  for (const json& r : ofKind(trace, "shot")) {
    const std::string file = r.value("file", "");
    if (file.size() >= name.size() &&
        file.compare(file.size() - name.size(), name.size(), name) == 0)
      return true;
  }
  return false;
}

// The first back key's release, and the second's (-1 without).
std::pair<int, int> backKeys(const Records& trace) {
  std::vector<int> frames;
  for (const json& r : ofKind(trace, "key", [](const json& k) {
         return k.value("key", "") == "back" && k.value("phase", "") == "released";
       }))
    frames.push_back(frameOf(r));
  return {frames.empty() ? -1 : frames[0], frames.size() > 1 ? frames[1] : -1};
}

class BackKey : public testing::TestWithParam<BackCase> {};

TEST_P(BackKey, DoesWhatItsScreenPromises) {
  const BackCase& c = GetParam();
  testing_support::TempDir dir;
  std::string script =
      c.way + "shot before.png\nkey back\n" + c.afterKey + "wait 1.5\n" + "shot after.png\n";
  if (c.secondBackQuits) script += "key back\nwait 1.5\nshot second.png\n";
  script += "quit\n";
  const std::string camera = std::string(GLEBNIK_BAKED_ASSETS) + "/Shared/Finish/Bunny.jpg";
  const testing_support::HeadlessRun run = testing_support::runHeadless(
      GLEBNIK_EXECUTABLE, GLEBNIK_BAKED_ASSETS, dir,
      {"--camera-image", camera, "--script", dir.write("back.txt", script)});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Records& trace = run.trace;
  ASSERT_TRUE(hasShot(trace, "before.png")) << "the way there did not arrive";
  const auto [key, secondKey] = backKeys(trace);
  ASSERT_GE(key, 0);

  // What the screen did after the key; scene switches land a frame later.
  std::vector<std::pair<int, std::string>> switched;
  for (const json& r : ofKind(trace, "scene"))
    if (frameOf(r) >= key && frameOf(r) <= key + 90)
      switched.emplace_back(frameOf(r), r.value("op", "") + " " + r.value("scene", "") + " " +
                                            std::to_string(r.value("depth", 0)));
  const std::string markKind = c.mark.substr(0, c.mark.find(' '));
  const std::string markName = c.mark.substr(c.mark.find(' ') + 1);
  bool marked = false;
  for (const json& r : ofKind(trace, markKind))
    if (frameOf(r) >= key && frameOf(r) <= key + 1)
      marked = marked || r.value("name", "") == markName || r.value("step", "") == markName ||
               (r.value("op", "") == "play" && r.value("path", "") == markName);

  switch (c.back) {
    case Back::Pop:
      ASSERT_FALSE(switched.empty()) << "no scene left";
      EXPECT_EQ(switched.front().second, c.mark);
      EXPECT_LE(switched.front().first, key + 1);
      break;
    case Back::Close:
      EXPECT_TRUE(marked) << c.mark << " did not follow the key";
      [[fallthrough]];
    case Back::Ignored:
      EXPECT_TRUE(switched.empty()) << switched.front().second;
      break;
    case Back::Quit:
      break;
  }

  // The game ends at the key and only then: nothing happens after it.
  if (c.back == Back::Quit) {
    EXPECT_FALSE(hasShot(trace, "after.png"));
    EXPECT_LE(frameOf(trace.back()), key + 1);
  } else {
    EXPECT_TRUE(hasShot(trace, "after.png")) << "the game ended at the back key";
  }
  if (c.secondBackQuits) {
    ASSERT_GE(secondKey, 0);
    EXPECT_FALSE(hasShot(trace, "second.png")) << "the second back did not end the game";
    EXPECT_LE(frameOf(trace.back()), secondKey + 1);
  }

  const Records destroyed =
      ofKind(trace, "config", [](const json& r) { return r.value("op", "") == "destroy"; });
  EXPECT_EQ(destroyed.size(), c.closesLesson ? 1u : 0u);
  if (c.closesLesson) {
    EXPECT_GE(frameOf(destroyed.front()), key);
  }
}

BackCase pops(const char* name, const std::string& way, const std::string& to,
              bool closesLesson = false, const std::string& afterKey = "") {
  return {name, way, Back::Pop, to, closesLesson, false, afterKey};
}

// Every overlay sits on the set row, which takes the next back and ends the game.
BackCase closes(const char* name, const std::string& way, const std::string& mark) {
  return {name, way, Back::Close, mark, false, true, ""};
}

INSTANTIATE_TEST_SUITE_P(
    EveryScreen, BackKey,
    testing::Values(
        // Nothing shortens the intro; the carousel follows when the logo is done.
        BackCase{"intro", kIntro, Back::Ignored, "", false, false, ""},
        BackCase{"set_row", kSetRow, Back::Quit, "", false, false, ""},
        // The open set closes with a click.
        closes("character_row", kCharacterRow, "audio SOUND_DESIGN/T1.mp3"),
        pops("colours", kColours, "pop Sets 1", true),
        pops("modelling", kModelling, "pop Sets 1", true),
        pops("modelling_360", k360, "pop Sets 1", true, "up 1190 360\n"),
        pops("final", kFinal, "pop Clay 2"), pops("photo_card", kPhoto, "pop FinalScene 3"),
        // The gate closes unanswered and opens nothing.
        closes("parental_gate", kGate, "bridge closed"),
        closes("settings", kSettings, "event runAnimation"), pops("info", kInfo, "pop Sets 1"),
        pops("sign_up", kSignUp, "pop InfoScene 2")),
    [](const testing::TestParamInfo<BackCase>& info) { return std::string(info.param.name); });

}  // namespace
