// The two settings a grown-up changes in the middle of a run, in the real game.
// Language (scripts/language_mid_run.txt): from the moment the Brazilian flag is touched, every
// text looked up is Portuguese, the panel and the carousel fetch theirs again at once, and the
// colours scene and the lesson that follow speak from the Portuguese narration folder.
// Sound (scripts/sound_off_lesson.txt): with the sound off nothing plays, not even a click,
// while a whole lesson still runs at its usual pace and its finale gets through; with the sound
// on again the music and the narration come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "flow_trace.h"
#include "support/headless_run.h"
#include "support/temp_dir.h"

namespace {

using flow_trace::firstAfter;
using flow_trace::frameOf;
using flow_trace::isNarration;
using flow_trace::ofKind;
using flow_trace::playScript;
using flow_trace::Records;
using nlohmann::json;

// The frame of the settings-store write of that value, -1 without one.
int settingFrame(const Records& trace, const std::string& key, const json& value, int from = 0) {
  const json write = firstAfter(trace, from, "settings", [&](const json& r) {
    return r.value("key", "") == key && r["value"] == value;
  });
  return write.is_null() ? -1 : frameOf(write);
}

TEST(LanguageMidRun, TheNextScreensShowAndSpeakTheNewLanguage) {
  testing_support::TempDir dir;
  const testing_support::HeadlessRun run = playScript(dir, "language_mid_run.txt");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Records& trace = run.trace;
  const int change = settingFrame(trace, "LANG", "BR");
  ASSERT_GT(change, 0) << "the Brazilian flag was not stored";

  // Before the change English, from it on Portuguese, for every text looked up.
  std::map<std::string, std::string> english, portuguese;
  std::vector<std::string> refetched;
  for (const json& r : ofKind(trace, "string")) {
    const std::string key = r.value("key", ""), language = r.value("language", "");
    const bool after = frameOf(r) >= change;
    EXPECT_EQ(language, after ? "BR" : "EN") << key << " at frame " << frameOf(r);
    (after ? portuguese : english)[key] = r.value("text", "");
    if (frameOf(r) == change) refetched.push_back(key);
  }
  // The panel and the carousel under it take their new texts in the frame of the change.
  for (const char* key : {"SETTINGS", "INFO", "PRIVACY_POLICY", "SOUND_ON_OFF", "MOREAPPS",
                          "PIMLOT", "TAPTOCLAY", "BUNNY"}) {
    EXPECT_NE(std::find(refetched.begin(), refetched.end(), key), refetched.end()) << key;
    ASSERT_TRUE(english.count(key) && portuguese.count(key)) << key;
    EXPECT_NE(english[key], portuguese[key]) << key << " reads the same in both languages";
  }
  // The screens after it: the loading word, the colours scene, the lesson's part names.
  for (const char* key : {"LOADING", "START", "PREPARE", "COLORS_OF_CLAY", "BUNNY_BODY"}) {
    ASSERT_TRUE(portuguese.count(key)) << key << " was not looked up after the change";
    EXPECT_FALSE(portuguese[key].empty());
    EXPECT_NE(portuguese[key], key);
  }

  // Every narration comes from the Portuguese folder: the colours scene's and the first step's.
  std::vector<std::string> narration;
  for (const json& r : ofKind(trace, "audio", [](const json& a) { return a["op"] == "play"; }))
    if (isNarration(r)) narration.push_back(r.value("path", ""));
  EXPECT_EQ(narration, (std::vector<std::string>{"BR/Bunny_start.mp3", "BR/Bunny_clays.mp3",
                                                 "BR/Bunny_s01.mp3"}));
}

TEST(SoundOffBetweenLessons, SilentWhileOffTheLessonRunsOnAndSoundComesBack) {
  testing_support::TempDir dir;
  const testing_support::HeadlessRun run = playScript(dir, "sound_off_lesson.txt");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Records& trace = run.trace;
  const int off = settingFrame(trace, "SOUND_ON_OFF", "!");
  const int on = settingFrame(trace, "SOUND_ON_OFF", "", off);
  ASSERT_GT(off, 0);
  ASSERT_GT(on, off);

  // The first lesson spoke; switching off stopped the music; from then on nothing played, the
  // switch's own click included, until the sound came on again with the music.
  EXPECT_FALSE(firstAfter(trace, 0, "audio", [](const json& r) {
                 return r["op"] == "play" && r["path"] == "EN/Bunny_s01.mp3";
               }).is_null());
  EXPECT_FALSE(firstAfter(trace, off, "audio",
                          [off](const json& r) {
                            return frameOf(r) == off && r["op"] == "stop" &&
                                   r["path"] == "SOUND_DESIGN/DOZ_song.mp3";
                          })
                   .is_null())
      << "the music went on";
  for (const json& r : ofKind(trace, "audio", [](const json& a) { return a["op"] == "play"; }))
    EXPECT_FALSE(frameOf(r) >= off && frameOf(r) < on)
        << r.value("path", "") << " played at frame " << frameOf(r) << " with the sound off";
  EXPECT_FALSE(firstAfter(trace, on, "audio",
                          [on](const json& r) {
                            return frameOf(r) == on && r["op"] == "play" &&
                                   r["path"] == "SOUND_DESIGN/DOZ_song.mp3";
                          })
                   .is_null())
      << "the music did not come back";

  // The silent lesson: its steps at normal speed last as long as with sound, each narration
  // reports its end at once, and the lesson runs through its last step and the whole finale.
  const Records steps = ofKind(trace, "step");
  std::vector<int> firstStepFrames;  // play and end of step 0, in each lesson
  for (const json& r : steps)
    if (r.value("index", -1) == 0) firstStepFrames.push_back(frameOf(r));
  ASSERT_EQ(firstStepFrames.size(), 6u) << "three lessons, each with its first step";
  EXPECT_EQ(firstStepFrames[3] - firstStepFrames[2], firstStepFrames[1] - firstStepFrames[0]);
  EXPECT_EQ(firstStepFrames[5] - firstStepFrames[4], firstStepFrames[1] - firstStepFrames[0]);
  int normalSpeedEnds = 0, lastEnd = -1;
  const int lastIndex = steps.front().value("steps", 0) - 1;
  for (const json& r : steps) {
    if (frameOf(r) < off || frameOf(r) >= on || r["op"] != "end") continue;
    if (r.value("boost", 0.0) == 1.0) ++normalSpeedEnds;
    if (r.value("index", -1) == lastIndex) lastEnd = frameOf(r);
  }
  EXPECT_EQ(normalSpeedEnds, 3);
  EXPECT_GT(lastEnd, 0) << "the silent lesson did not reach its last step";
  std::vector<std::string> finished;
  for (const json& r :
       ofKind(trace, "event", [](const json& e) { return e.value("name", "") == "AUDIO_FINISH"; }))
    if (frameOf(r) >= off && frameOf(r) < on) finished.push_back(r.value("payload", ""));
  EXPECT_GE(std::count(finished.begin(), finished.end(), "CLAY_AUDIO"), 3);
  for (const char* phase : {"DONE_FINISH_AUDIO_360", "DONE_FINISH_AUDIO", "LIPS"})
    EXPECT_NE(std::find(finished.begin(), finished.end(), phase), finished.end()) << phase;
  const json done = firstAfter(trace, lastEnd, "scene", [](const json& r) {
    return r["op"] == "pop" && r["scene"] == "Sets";
  });
  ASSERT_FALSE(done.is_null()) << "the done button did not close the silent lesson";
  EXPECT_LT(frameOf(done), on);

  // With the sound on again, the next lesson's first step speaks.
  EXPECT_FALSE(firstAfter(trace, on, "audio", [](const json& r) {
                 return r["op"] == "play" && r["path"] == "EN/Bunny_s01.mp3";
               }).is_null());
}

}  // namespace
