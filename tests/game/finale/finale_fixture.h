// The fixture of the 360 view and finale tests: the lesson fixture's stage, metrics (1480 × 720,
// layoutScale 0.5, textureScale 1.0), offline audio with a trace and the character "Bear", plus
// a real TrueType font under the application font's name, the sounds the view and the finale
// play, and helpers that write the character's "360.xml" and "Finish.xml".
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "game/lesson/lesson_fixture.h"

namespace finale_test {

// A custom event as the trace recorded it.
struct Posted {
  std::string payload;
  int frame = 0;
  bool operator==(const Posted&) const = default;
};

// "<img src="name"/>" for each name.
std::string images(const std::vector<std::string>& names);
// "prefix00.png", "prefix01.png", … (two digits, as the baked characters name them).
std::vector<std::string> numbered(const std::string& prefix, int count);

class FinaleTest : public lesson_test::LessonTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  void write360(const std::string& xml);
  void writeFinish(const std::string& xml);
  // Adds frames for every name (100 × 100 points).
  void addFrames(const std::vector<std::string>& names);
  // A description of count loaded turn pictures "Bear_360_NN.png" and the parts given.
  std::string mode360(int count, const std::string& parts = "");
  // Every line the code under test wrote to standard output while fn ran.
  template <class Fn>
  std::string stdoutOf(Fn fn) {
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
  }
  static int countOf(const std::string& text, const std::string& what);

  // A WAV of that many seconds under the assets (the decoder goes by content, so ".mp3" works).
  void addSoundOf(const std::string& path, double seconds);
  // A w × h PNG of one colour under the assets.
  void writePng(const std::string& path, int w, int h, engine::Color4B color);
  // Every custom event posted since SetUp, with the frame it was posted in, counted like
  // LessonTest::frame from the last run() (frames before it count as 0 or less).
  std::vector<Posted> posted(const std::string& name) const;

  // Call right before run(): where the frame count of posted() starts.
  void markStart() { startFrame = director->getTotalFrames(); }

 private:
  uint64_t startFrame = 0;
};

}  // namespace finale_test
