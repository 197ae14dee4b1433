// Every baked character's finale, run by the finale harness as a separate process: headless
// with a fixed step on Mesa EGL, against the baked assets, with the real sounds and the real
// pitched voice. The trace must show the whole timeline in order, and a shot of each phase
// must show the figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/render/image.h"
#include "support/headless_run.h"
#include "support/json_lines.h"
#include "support/temp_dir.h"

namespace {

struct Outcome : testing_support::HeadlessRun {
  // The frame of the first record of that kind whose field has that value; -1 if none.
  int frameOf(const std::string& kind, const std::string& field, const std::string& value) const {
    for (const nlohmann::json& record : trace)
      if (record.value("kind", "") == kind && record.contains(field) && record[field].is_string() &&
          record[field].get<std::string>() == value)
        return record.value("frame", 0);
    return -1;
  }
  int count(const std::string& kind, const std::string& field, const std::string& value) const {
    int n = 0;
    for (const nlohmann::json& record : trace)
      n += record.value("kind", "") == kind && record.contains(field) &&
           record[field].is_string() && record[field].get<std::string>() == value;
    return n;
  }
};

int turnPictures(const std::string& character) {
  pugi::xml_document document;
  document.load_file((std::string(GLEBNIK_BAKED_ASSETS) + "/" + character + "/360.xml").c_str());
  const auto images = document.child("Mode360").child("Figure360").children("img");
  return static_cast<int>(std::distance(images.begin(), images.end()));
}

// Pixels clearly not white inside the figure area (the right half of the screen).
int colouredInFigureArea(const std::string& path) {
  engine::Image image;
  EXPECT_TRUE(image.initWithImageFile(path)) << path;
  const std::vector<uint8_t> rgba = image.toRGBA();
  int n = 0;
  for (int y = 0; y < image.getHeight(); ++y)
    for (int x = image.getWidth() / 2; x < image.getWidth(); ++x) {
      const uint8_t* p = &rgba[(size_t(y) * image.getWidth() + x) * 4];
      n += std::min({p[0], p[1], p[2]}) < 200;
    }
  return n;
}

class FinaleRun : public testing::TestWithParam<const char*> {
 protected:
  Outcome harness(const std::vector<std::string>& args) {
    Outcome run;
    static_cast<testing_support::HeadlessRun&>(run) =
        testing_support::runHeadless(GLEBNIK_FINALE_HARNESS, GLEBNIK_BAKED_ASSETS, dir, args);
    return run;
  }

  testing_support::TempDir dir;
};

TEST_P(FinaleRun, TheWholeFinalePlaysInOrderWithThePitchedPhrase) {
  const std::string name = GetParam();
  dir.write("finale.script",
            "wait 0.5\nshot turn.png\n"
            "until event FINALE_TALKING 20\nwait 0.3\nshot talking.png\n"
            "until event AUDIO_FINISH LIPS 20\nwait 0.2\nshot end.png\nquit\n");
  const Outcome run =
      harness({"--character", name, "--view", "finale", "--script", dir.file("finale.script")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "");  // no frame of the descriptions is missing

  EXPECT_EQ(run.frameOf("audio", "path", "SOUND_DESIGN/FireWorks.mp3"), 0);
  // The turn: every picture and the first again at 1/24 s, ending in the frame that reaches it.
  const int turnEnds = (turnPictures(name) + 1) * 60 / 24 + 1;
  EXPECT_EQ(run.frameOf("event", "payload", "DONE_FINISH_AUDIO_360"), turnEnds);
  int praiseStarts = -1;
  for (const nlohmann::json& record : run.trace)
    if (record.value("kind", "") == "audio" && record.value("op", "") == "play" &&
        record.value("path", "").rfind("EN/" + name + "_praise", 0) == 0) {
      praiseStarts = record.value("frame", 0);
      break;
    }
  EXPECT_EQ(praiseStarts, 60);
  const int praiseEnds = run.frameOf("event", "payload", "DONE_FINISH_AUDIO");
  ASSERT_GT(praiseEnds, praiseStarts);

  // The second phase follows whichever ended last, once.
  const std::string finishSound = "Carousel/AUDIO/" + name + "_finish.mp3";
  EXPECT_EQ(run.count("audio", "path", finishSound), 2);  // play and finish
  EXPECT_EQ(run.frameOf("audio", "path", finishSound), std::max(turnEnds, praiseEnds) + 1);
  const int talking = run.frameOf("event", "name", "FINALE_TALKING");
  ASSERT_GT(talking, std::max(turnEnds, praiseEnds));
  const std::string pitched = dir.file("writable") + "/characterphrasePITCH.wav";
  int pitchedPlays = 0, pitchedAt = -1, pitchedEnds = -1;
  for (const nlohmann::json& record : run.trace) {
    if (record.value("kind", "") != "audio" || record.value("path", "") != pitched) continue;
    if (record.value("op", "") == "play") {
      ++pitchedPlays;
      pitchedAt = record.value("frame", 0);
    }
    if (record.value("op", "") == "finish") pitchedEnds = record.value("frame", 0);
  }
  EXPECT_EQ(pitchedPlays, 1);
  EXPECT_EQ(pitchedAt, talking + 1);
  EXPECT_GT(pitchedEnds, pitchedAt);
  EXPECT_EQ(run.frameOf("event", "payload", "LIPS"), pitchedEnds);

  for (const char* shot : {"turn.png", "talking.png", "end.png"})
    EXPECT_GT(colouredInFigureArea(dir.file(std::string("shots/") + shot)), 500) << shot;
}

TEST_P(FinaleRun, WithSoundOffTheFinaleRunsSilentlyAtTheTurnsPace) {
  const std::string name = GetParam();
  dir.write("writable/settings.json", R"({"SOUND_ON_OFF": "!"})");
  dir.write("finale.script", "until event AUDIO_FINISH LIPS 20\nwait 0.2\nshot end.png\nquit\n");
  const Outcome run =
      harness({"--character", name, "--view", "finale", "--script", dir.file("finale.script")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const nlohmann::json& record : run.trace)
    EXPECT_NE(record.value("kind", ""), "audio") << record.dump();
  const int turnEnds = (turnPictures(name) + 1) * 60 / 24 + 1;
  EXPECT_EQ(run.frameOf("event", "payload", "DONE_FINISH_AUDIO"), 60);
  EXPECT_EQ(run.frameOf("event", "payload", "DONE_FINISH_AUDIO_360"), turnEnds);
  // The phrase ends as soon as the character starts talking.
  const int talking = run.frameOf("event", "name", "FINALE_TALKING");
  ASSERT_GT(talking, turnEnds);
  EXPECT_EQ(run.frameOf("event", "payload", "LIPS"), talking + 1);
  EXPECT_GT(colouredInFigureArea(dir.file("shots/end.png")), 500);
}

INSTANTIATE_TEST_SUITE_P(Characters, FinaleRun,
                         testing::Values("Bunny", "Caterpillar", "Dragonfly", "Hedgehog", "Parrot",
                                         "Ptero"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
