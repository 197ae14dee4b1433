// What the pictures must hold for the game to use them: the same bytes every time, a
// transparent background with an opaque piece and a see-through shadow, and a turn that
// really turns the figure.
#include <gtest/gtest.h>

#include "tools/bake/clay/contact_sheet.h"
#include "tools/bake/clay/render.h"

namespace clay {
namespace {

Figure redBall() {
  return samplePiece(ShapeKind::Ball, paletteColor("red"), paletteColor("white"));
}

// A white body with a red ball pressed on at its left side (figure +x, the picture's right
// when the figure faces us).
Figure bodyWithLeftArm() {
  Figure f;
  Piece body;
  body.shape.kind = ShapeKind::Egg;
  body.shape.radii = {0.4f, 0.6f, 0.4f};
  body.shape.egg = 0.0f;
  body.position = {0, 0.6f, 0};
  body.color = paletteColor("white");
  Piece arm;
  arm.shape.kind = ShapeKind::Ball;
  arm.shape.radius = 0.25f;
  arm.position = {0.6f, 0.6f, 0};
  arm.color = paletteColor("red");
  f.pieces = {body, arm};
  return f;
}

// Mean x of the clearly red pixels, as a share of the width; -1 when there are none.
float redCentre(const Image& image) {
  double sum = 0;
  int count = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.at(x, y);
      if (p[3] == 255 && p[0] > 120 && p[1] < 80 && p[2] < 80) {
        sum += x;
        ++count;
      }
    }
  return count ? static_cast<float>(sum / count / image.width) : -1.0f;
}

TEST(Render, SameInputsGiveTheSameBytesOnAnyNumberOfThreads) {
  Figure f = bodyWithLeftArm();
  View view = framing(f, 160, 160);
  view.yaw = 30;
  RenderOptions one;
  one.threads = 1;
  RenderOptions many;
  many.threads = 5;
  Image a = render(f, view, Pose{}, one);
  Image b = render(f, view, Pose{}, many);
  Image c = render(f, view, Pose{}, many);
  EXPECT_EQ(a.rgba, b.rgba);
  EXPECT_EQ(b.rgba, c.rgba);
}

TEST(Render, BackgroundIsTransparentClayOpaqueAndShadowSeeThrough) {
  Figure f = redBall();
  View view = framing(f, 128, 128);
  Image image = render(f, view);
  ASSERT_EQ(image.width, 128);
  ASSERT_EQ(image.height, 128);
  for (auto [x, y] : {std::pair{0, 0}, {127, 0}, {0, 127}, {127, 127}})
    EXPECT_EQ(image.at(x, y)[3], 0) << "corner " << x << "," << y;
  // The ball's centre sits on the table at height 0.49 (radius 0.5).
  int cy = 0;
  for (int y = 0; y < 128; ++y)
    if (image.at(64, y)[3] == 255) cy = y;  // last opaque row: the bottom of the ball
  const uint8_t* middle = image.at(64, cy / 2 + 20);
  EXPECT_EQ(middle[3], 255);
  EXPECT_GT(middle[0], 150);  // red clay
  EXPECT_LT(middle[2], 90);
  // Just below the ball lies its contact shadow: dark and partly transparent.
  const uint8_t* shadow = image.at(64, cy + 3);
  EXPECT_GT(shadow[3], 20);
  EXPECT_LT(shadow[3], 230);
  EXPECT_LT(shadow[0], 60);
}

TEST(Render, WithoutTheShadowOnlyClayIsDrawn) {
  Figure f = redBall();
  RenderOptions options;
  options.shadow = false;
  Image image = render(f, framing(f, 96, 96), Pose{}, options);
  for (size_t i = 3; i < image.rgba.size(); i += 4) {
    uint8_t a = image.rgba[i];
    const uint8_t* p = &image.rgba[i - 3];
    if (a > 0 && a < 255) continue;  // anti-aliased rim
    if (a == 255) {
      ASSERT_GT(p[0], 60) << "only red clay is opaque";
    }
  }
}

TEST(Render, EdgesAreAntiAliased) {
  Figure f = redBall();
  RenderOptions options;
  options.shadow = false;
  Image smooth = render(f, framing(f, 96, 96), Pose{}, options);
  options.supersample = 1;
  Image hard = render(f, framing(f, 96, 96), Pose{}, options);
  auto partial = [](const Image& image) {
    int n = 0;
    for (size_t i = 3; i < image.rgba.size(); i += 4)
      n += image.rgba[i] > 0 && image.rgba[i] < 255;
    return n;
  };
  EXPECT_EQ(partial(hard), 0);
  EXPECT_GT(partial(smooth), 100);
}

TEST(Render, TurningHalfRoundMovesTheLeftPieceToTheOtherSide) {
  Figure f = bodyWithLeftArm();
  View view = framing(f, 120, 120);
  float front = redCentre(render(f, view));
  view.yaw = 180;
  float back = redCentre(render(f, view));
  view.yaw = 90;  // the figure shows its right side: the arm is hidden behind the body
  float hidden = redCentre(render(f, view));
  view.yaw = 270;  // the arm points at the camera, in the middle
  float side = redCentre(render(f, view));
  EXPECT_GT(front, 0.6f);
  EXPECT_GE(back, 0.0f);
  EXPECT_LT(back, 0.4f);
  EXPECT_NEAR(side, 0.5f, 0.05f);
  EXPECT_EQ(hidden, -1.0f);
}

TEST(Render, PoseMovesOnlyItsGroup) {
  Figure f = bodyWithLeftArm();
  f.pieces[1].group = "arm";
  View view = framing(f, 120, 120);
  Image still = render(f, view);
  Pose raised;
  raised.groups["arm"].translation = {0, 0.5f, 0};
  Image moved = render(f, view, raised);
  EXPECT_NE(still.rgba, moved.rgba);
  Pose other;
  other.groups["tail"].translation = {0, 0.5f, 0};
  EXPECT_EQ(still.rgba, render(f, view, other).rgba);
}

TEST(Render, EmptyFigureAndEmptyPicture) {
  Image none = render(Figure{}, View{});
  for (uint8_t v : none.rgba)
    ASSERT_EQ(v, 0);
  View zero;
  zero.width = 0;
  EXPECT_TRUE(render(redBall(), zero).rgba.empty());
}

TEST(Framing, ShowsTheWholeFigureForEveryYaw) {
  Figure f = bodyWithLeftArm();
  View view = framing(f, 100, 100, 0.1f);
  for (float yaw : {0.0f, 45.0f, 90.0f, 180.0f, 270.0f}) {
    view.yaw = yaw;
    Image image = render(f, view);
    for (int i = 0; i < 100; ++i) {
      ASSERT_LT(image.at(i, 0)[3], 255) << "yaw " << yaw;
      ASSERT_LT(image.at(i, 99)[3], 255) << "yaw " << yaw;
      ASSERT_LT(image.at(0, i)[3], 255) << "yaw " << yaw;
      ASSERT_LT(image.at(99, i)[3], 255) << "yaw " << yaw;
    }
  }
}

TEST(Framing, RestOnTableBringsTheLowestPointToTheTable) {
  Figure f = bodyWithLeftArm();
  for (Piece& p : f.pieces)
    p.position.y += 3.0f;
  Figure rested = restOnTable(f, 0.0f);
  EXPECT_NEAR(rested.pieces[0].position.y, 0.6f, 0.03f);
  EXPECT_NEAR(rested.pieces[1].position.y, 0.6f, 0.03f);
}

}  // namespace
}  // namespace clay
