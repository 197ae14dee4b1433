// The fixture of the widget tests (progress bar, tutorial hint, titles, confetti): the lesson
// fixture's stage, metrics, offline audio and trace, plus plain-coloured PNG images written
// into the asset folder, the bubble frames, the progress-bar program registered from the
// game's own shader files, and real TrueType fonts under the names the game asks for.
#pragma once

#include <string>

#include "engine/core/math.h"
#include "game/lesson/lesson_fixture.h"

namespace widget_test {

// The game's shader folder in the source tree.
std::string shaderSourceDir();
// Writes a w × h PNG of one colour at assets/relative (folders made as needed).
void writePng(const testing_support::TempDir& dir, const std::string& relative, int w, int h,
              engine::Color4B color);
// Registers "ShaderLinearGradientProgressBar" from the game's shader files, as the launch does.
void registerProgressBarProgram(const testing_support::TempDir& dir);

class WidgetTest : public lesson_test::LessonTest {
 protected:
  static constexpr int kBarWidth = 200;
  static constexpr int kBarHeight = 30;

  void SetUp() override;
  void TearDown() override;

  // Makes the next step() frame 1 of what the test starts right after this call.
  void restartFrames();
};

}  // namespace widget_test
