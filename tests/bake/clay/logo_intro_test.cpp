// The logo intro: letters arrive one after the other, the first frame is the empty table and
// the last one the logo at rest, drawn on the intro's white.
#include <gtest/gtest.h>

#include "tools/bake/clay/clay_error.h"
#include "tools/bake/clay/figure_text.h"
#include "tools/bake/clay/logo_intro.h"

namespace clay {
namespace {

Figure twoLetters() {
  return parseFigureText(
             "piece sausage group=A color=red radius=0.1 taper=0 from=-0.6,0.1,0 to=-0.6,0.9,0\n"
             "piece ring group=B color=blue at=0.6,0.5,0 rot=90,0,0 radius=0.4 thickness=0.1\n"
             "piece ball group=B/dot color=yellow at=0.6,0.5,0.1 radius=0.1\n",
             "letters")
      .figure;
}

TEST(LogoIntro, LettersDropInTheirOrder) {
  LogoIntro intro = makeLogoIntro(twoLetters(), 128, 64);
  EXPECT_EQ(intro.order, (std::vector<std::string>{"A", "B"}));  // B/dot moves with B
  Pose first = logoPose(intro, 0);
  EXPECT_GT(first.groups["A"].translation.y, 10.0f);
  EXPECT_GT(first.groups["B"].translation.y, 10.0f);
  // Some frame has A on its way down while B is still out of sight.
  bool staggered = false;
  for (int frame = 0; frame < kLogoFrames; ++frame) {
    Pose pose = logoPose(intro, frame);
    float a = pose.groups["A"].translation.y, b = pose.groups["B"].translation.y;
    staggered = staggered || (a > 0.0f && a < 3.0f && b > 10.0f);
  }
  EXPECT_TRUE(staggered);
  Pose last = logoPose(intro, kLogoFrames - 1);
  for (const auto& [group, change] : last.groups) {
    EXPECT_EQ(change.translation, glm::vec3(0.0f)) << group;
    EXPECT_EQ(change.scale, glm::vec3(1.0f)) << group;
    EXPECT_EQ(change.rotation, glm::vec3(0.0f)) << group;
  }
}

TEST(LogoIntro, FirstFrameIsWhiteAndLastShowsEveryLetter) {
  LogoIntro intro = makeLogoIntro(twoLetters(), 128, 64);
  Image first = renderLogoFrame(intro, 0);
  for (uint8_t v : first.rgba)
    ASSERT_EQ(v, 255);
  Image last = renderLogoFrame(intro, kLogoFrames - 1);
  bool red = false, blue = false;
  for (size_t i = 0; i < last.rgba.size(); i += 4) {
    const uint8_t* p = &last.rgba[i];
    EXPECT_EQ(p[3], 255);
    red = red || (p[0] > 150 && p[1] < 80 && p[2] < 80);
    blue = blue || (p[2] > 120 && p[0] < 80);
  }
  EXPECT_TRUE(red);
  EXPECT_TRUE(blue);
}

TEST(LogoIntro, LetterSourceFromTheAssetsParses) {
  FigureText logo = readFigureFile(GLEBNIK_SOURCE_DIR "/assets/clay/logo.clay");
  LogoIntro intro = makeLogoIntro(logo.figure);
  EXPECT_EQ(intro.order, (std::vector<std::string>{"T", "O", "B", "R", "I", "K"}));
  EXPECT_EQ(intro.view.width, kLogoWidth);
  EXPECT_EQ(intro.view.height, kLogoHeight);
}

TEST(LogoIntro, AFigureWithoutLettersIsRefused) {
  Figure loose = parseFigureText("piece ball\n", "t").figure;
  EXPECT_THROW(makeLogoIntro(loose), ClayError);
}

}  // namespace
}  // namespace clay
