// The fixture of the lesson tests: a fixed-step director with a running stage, an asset folder
// of the test's own (lesson scripts, short sounds, small hand models), a fixture atlas whose
// frames the scripts name, screen metrics with layoutScale 0.5 and textureScale 1.0, the
// character "Bear", and the offline audio backend with a trace, so a test can say in which
// frame which sound started.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/action.h"
#include "engine/core/scene.h"
#include "engine/render/texture2d.h"
#include "lesson/lesson_script_reader.h"
#include "support/game_test.h"

namespace lesson_test {

// A sound that started, with the frame it started in, counted like LessonTest::frame.
struct Played {
  std::string path;
  int frame = 0;
  bool operator==(const Played&) const = default;
};

// Names the cases of a table by their row, so test lists stay readable.
struct RowName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return "Row" + std::to_string(info.index);
  }
};

class LessonTest : public testing_support::GameTest {
 protected:
  // The metrics every lesson test lays out by.
  static constexpr int kWidth = 1480;
  static constexpr int kHeight = 720;
  static constexpr int kFigureArea = 720;
  static constexpr float kLayoutScale = 0.5f;
  static constexpr float kTextureScale = 1.0f;

  void SetUp() override;
  void TearDown() override;

  // A frame of the fixture atlas, w × h pixels.
  void addFrame(const std::string& name, float w = 100, float h = 100);
  // A short WAV under the assets (the decoder goes by content, so ".mp3" names work).
  void addSound(const std::string& path);
  std::string writeAsset(const std::string& path, const std::string& contents);
  // Writes Bear/Bear.xml.
  void writeScript(const std::string& xml);
  // The steps of a script text, as the player would read it.
  LessonScriptReader::Steps parse(const std::string& xml);

  // Runs the action on the stage; frame 1 is its first step.
  void run(engine::FiniteTimeAction* action);
  void step();
  void stepTo(int n);
  // Every sound started since SetUp, in order.
  std::vector<Played> played() const;

  engine::Scene* stage = nullptr;
  int frame = 0;

 private:
  engine::RefPtr<engine::Texture2D> atlas;
  // The director frame that counts as frame 1.
  uint64_t firstFrame = 0;
};

}  // namespace lesson_test
