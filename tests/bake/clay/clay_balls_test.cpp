// The basic clays of the colours scene and the grey ball for its shader.
#include <gtest/gtest.h>

#include "tools/bake/clay/clay_balls.h"

namespace clay {
namespace {

TEST(ClayBalls, FiveBasicClaysNamedByKeyAndColour) {
  const std::vector<BasicClay>& clays = basicClays();
  ASSERT_EQ(clays.size(), 5u);
  const char* frames[] = {"ball_1Y.png", "ball_2R.png", "ball_3C.png", "ball_4B.png",
                          "ball_5W.png"};
  const char* colors[] = {"yellow", "red", "cyan", "black", "white"};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(clays[i].frame, frames[i]);
    EXPECT_EQ(clays[i].color, colors[i]);
  }
}

TEST(ClayBalls, BallIsItsColourInTheMiddle) {
  Image yellow = renderClayBall("yellow", 64);
  const uint8_t* p = yellow.at(32, 30);
  EXPECT_EQ(p[3], 255);
  EXPECT_GT(p[0], 150);
  EXPECT_GT(p[1], 120);
  EXPECT_LT(p[2], 80);
  EXPECT_EQ(yellow.at(0, 0)[3], 0);
}

TEST(ClayBalls, GreyBallIsGreyWithoutShadowAndReachesWhite) {
  Image grey = renderGreyBall(64);
  int brightest = 0, darkest = 255;
  for (size_t i = 0; i < grey.rgba.size(); i += 4) {
    const uint8_t* p = &grey.rgba[i];
    if (p[3] == 0) continue;
    ASSERT_EQ(p[0], p[1]);
    ASSERT_EQ(p[1], p[2]);
    if (p[3] == 255) {
      brightest = std::max<int>(brightest, p[0]);
      darkest = std::min<int>(darkest, p[0]);
    }
  }
  EXPECT_EQ(brightest, 255);
  EXPECT_LT(darkest, 160);  // shading spans the gradient, not one flat tone
  // No shadow: nothing lies below the ball's lowest opaque row, where the coloured ball has one.
  auto belowTheBall = [](const Image& image) {
    int lowest = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        if (image.at(x, y)[3] == 255) lowest = y;
    int count = 0;
    for (int y = lowest + 2; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        count += image.at(x, y)[3] > 0;
    return count;
  };
  EXPECT_EQ(belowTheBall(grey), 0);
  // Its frame's centre line is the ball's lowest row, so a ball centred on the screen's bottom
  // edge stands on it, whole.
  int lowestVisible = -1;
  for (int y = 0; y < grey.height; ++y)
    for (int x = 0; x < grey.width; ++x)
      if (grey.at(x, y)[3] > 0) lowestVisible = y;
  EXPECT_EQ(grey.width, 64);
  EXPECT_GT(grey.height, grey.width);
  EXPECT_EQ(lowestVisible + 1, grey.height / 2);
  EXPECT_GT(belowTheBall(renderClayBall("white", 64)), 0);
}

}  // namespace
}  // namespace clay
