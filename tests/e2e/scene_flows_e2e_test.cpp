// Leaving a lesson in the real game, and coming back to it from the final scene.
// Home from the colours scene and from the modelling scene (scripts/home_from_*.txt): the
// carousel is shown again, the character configuration is gone, and nothing of the lesson goes
// on: no sound of it still sounding or starting, no narration ending later, no step. Final ->
// back (scripts/final_back.txt): the modelling scene answers again at its last step.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "flow_trace.h"
#include "support/headless_run.h"
#include "support/temp_dir.h"

namespace {

using flow_trace::firstAfter;
using flow_trace::frameOf;
using flow_trace::ofKind;
using flow_trace::playScript;
using flow_trace::Records;
using flow_trace::sceneSwitches;
using nlohmann::json;

struct HomeCase {
  const char* name;
  const char* script;
  std::vector<std::string> scenes;  // every scene switch of the run, in order
  bool lessonClosed;                // the modelling scene announced its end
};

void PrintTo(const HomeCase& c, std::ostream* out) {
  *out << c.name;
}

class HomeFromALesson : public testing::TestWithParam<HomeCase> {};

TEST_P(HomeFromALesson, BackAtTheCarouselWithNothingOfTheLessonLeft) {
  const HomeCase& c = GetParam();
  testing_support::TempDir dir;
  const testing_support::HeadlessRun run = playScript(dir, c.script);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Records& trace = run.trace;

  ASSERT_EQ(sceneSwitches(trace), c.scenes);
  const json home = ofKind(trace, "scene").back();
  const int back = frameOf(home);

  // One configuration, made by the colours scene and destroyed by whoever closed the lesson,
  // before the carousel came back.
  const Records configs = ofKind(trace, "config");
  ASSERT_EQ(configs.size(), 2u);
  EXPECT_EQ(configs[0].value("op", ""), "create");
  EXPECT_EQ(configs[1].value("op", ""), "destroy");
  EXPECT_EQ(configs[1].value("name", ""), "Bunny");
  EXPECT_LE(frameOf(configs[1]), back);
  EXPECT_EQ(
      ofKind(trace, "event", [](const json& r) { return r.value("name", "") == "animalWillClose"; })
          .size(),
      c.lessonClosed ? 1u : 0u);

  // The lesson's sounds had all stopped when the carousel came back: the narration included.
  const int opened = frameOf(ofKind(trace, "scene").at(2));  // the loading scene's push
  EXPECT_EQ(flow_trace::soundsStillPlaying(trace, opened, back), std::vector<std::string>{});

  // From then on only the carousel sounds: its music again and the centred character's idle
  // sound, which also shows the carousel running in character mode.
  bool music = false, idle = false;
  for (const json& r : ofKind(trace, "audio", [](const json& a) { return a["op"] == "play"; })) {
    if (frameOf(r) < back) continue;
    const std::string path = r.value("path", "");
    music = music || path == "SOUND_DESIGN/DOZ_song.mp3";
    idle = idle || path == "Carousel/AUDIO/Bunny_idle.mp3";
    EXPECT_TRUE(path == "SOUND_DESIGN/DOZ_song.mp3" || path.rfind("Carousel/AUDIO/", 0) == 0)
        << path << " plays at frame " << frameOf(r) << ", after the lesson was left";
  }
  EXPECT_TRUE(music);
  EXPECT_TRUE(idle);
  EXPECT_TRUE(firstAfter(trace, back, "step").is_null()) << "a step of the closed lesson ran";
  EXPECT_TRUE(firstAfter(trace, back, "event",
                         [](const json& r) { return r.value("name", "") == "AUDIO_FINISH"; })
                  .is_null())
      << "a narration of the closed lesson ended after it";
  // The wait on the carousel lasted; the run did not stop short.
  const json last = ofKind(trace, "shot").back();
  EXPECT_GE(frameOf(last) - back, 6 * 60);
}

const std::vector<std::string> kToColours = {"run Intro 1", "replace Sets 1", "push Loading 2",
                                             "replace Start 2"};

std::vector<std::string> then(std::vector<std::string> first,
                              const std::vector<std::string>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, HomeFromALesson,
    testing::Values(HomeCase{"colours", "home_from_colours.txt", then(kToColours, {"pop Sets 1"}),
                             false},
                    HomeCase{"modelling", "home_from_modelling.txt",
                             then(kToColours, {"replace Clay 2", "pop Sets 1"}), true}),
    [](const testing::TestParamInfo<HomeCase>& info) { return std::string(info.param.name); });

TEST(FinalSceneBack, TheModellingSceneAnswersAgainAtItsLastStep) {
  testing_support::TempDir dir;
  const testing_support::HeadlessRun run = playScript(dir, "final_back.txt");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Records& trace = run.trace;

  ASSERT_EQ(sceneSwitches(trace),
            then(kToColours, {"replace Clay 2", "push FinalScene 3", "pop Clay 2",
                              "push FinalScene 3", "pop Clay 2", "push FinalScene 3"}));
  const Records scenes = ofKind(trace, "scene");
  const int firstBack = frameOf(scenes[6]);
  const int secondFinal = frameOf(scenes[7]);

  // The whole lesson was played, up to its last step, before the final scene came.
  const Records steps = ofKind(trace, "step");
  ASSERT_FALSE(steps.empty());
  const int last = steps.front().value("steps", 0) - 1;
  ASSERT_GT(last, 0);
  const json lastEnd = firstAfter(trace, 0, "step", [last](const json& r) {
    return r["op"] == "end" && r.value("index", -1) == last;
  });
  ASSERT_FALSE(lastEnd.is_null());
  EXPECT_LE(frameOf(lastEnd), frameOf(scenes[5]));

  // Back at the modelling scene: a touch opens the 360 view, the previous button replays the
  // last step at normal speed to its end, and next brings the final scene again.
  const json turned = firstAfter(trace, firstBack, "analytics",
                                 [](const json& r) { return r.value("name", "") == "360 mode"; });
  ASSERT_FALSE(turned.is_null()) << "the 360 view did not open after the final scene's back";
  EXPECT_LT(frameOf(turned), secondFinal);
  std::vector<std::string> replay;
  for (const json& r : steps)
    if (frameOf(r) > firstBack && frameOf(r) < secondFinal)
      replay.push_back(r.value("op", "") + " " + std::to_string(r.value("index", -1)) + " x" +
                       std::to_string(r.value("boost", 0.0f)));
  const std::string x1 = " x" + std::to_string(1.0f);
  EXPECT_EQ(replay, (std::vector<std::string>{"play " + std::to_string(last) + x1,
                                              "end " + std::to_string(last) + x1}));

  // The lesson stayed open all along: no configuration destroyed, no close announced.
  EXPECT_EQ(ofKind(trace, "config").size(), 1u);
  EXPECT_TRUE(ofKind(trace, "event", [](const json& r) {
                return r.value("name", "") == "animalWillClose";
              }).empty());
}

}  // namespace
