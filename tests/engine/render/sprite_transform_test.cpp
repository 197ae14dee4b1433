// Sprites placed by anchor, turned clockwise, scaled and mirrored, checked by the colour of each
// quadrant of a four-colour picture and against a golden image.
#include <gtest/gtest.h>

#include "engine/nodes/sprite.h"
#include "support/render_fixture.h"

namespace {

using engine::Color4B;
using namespace render_testing;

// Places a four-colour sprite by anchor, rotation, scale and flip, then checks where its quadrants
// end up in the frame. A table gives the transform and the pixels to probe, the parameterised test
// applies it around (64, 64), and a golden image covers the rest of the picture. A separate test
// checks that a sprite without a texture still places its children. Frame coordinates start at the
// bottom left with y going up, so the top of a picture has the larger y.
const Color4B RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255},
    WHITE{255, 255, 255, 255}, BLACK{0, 0, 0, 255};

// A frame pixel and the colour expected there. The points sit inside a quadrant or clearly outside
// the picture, away from edges where neighbouring colours could mix.
struct Probe {
  int x, y;
  Color4B color;
};

// Rotation is in degrees, clockwise. A negative scale mirrors the picture, as flippedX does by
// another route. The name ends the golden image's name, so the two must change together.
struct TransformCase {
  const char* name;
  engine::Vec2 anchor;
  float rotation;
  engine::Vec2 scale;
  bool flippedX;
  std::vector<Probe> probes;
};

// Lets googletest show a failing case by name instead of dumping its bytes.
void PrintTo(const TransformCase& c, std::ostream* os) {
  *os << c.name;
}

class SpriteTransform : public RenderTest, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(SpriteTransform, DrawsThePictureWhereTheTransformPutsIt) {
  const TransformCase& c = GetParam();
  engine::Scene* scene = runScene();
  // 16x16: red top-left, green top-right, blue bottom-left, white bottom-right.
  engine::Sprite* sprite =
      engine::Sprite::createWithTexture(quadrantTexture(16, RED, GREEN, BLUE, WHITE));
  // The anchor is a fraction of the picture's size and marks the point that lands on the position;
  // rotation and scale turn about it too. With (0.5, 0.5) a 16-pixel picture covers 56..72, with
  // (0, 0) it covers 64..80.
  sprite->setAnchorPoint(c.anchor);
  sprite->setPosition(64, 64);
  sprite->setRotation(c.rotation);
  sprite->setScale(c.scale.x, c.scale.y);
  sprite->setFlippedX(c.flippedX);
  scene->addChild(sprite);

  const Pixels pixels = frame();
  // EXPECT rather than ASSERT, so one run reports all the wrong probes of a case, which helps to
  // tell a turn from a mirror.
  for (const Probe& p : c.probes)
    EXPECT_TRUE(near(pixels.at(p.x, p.y), p.color))
        << c.name << " at (" << p.x << "," << p.y << "): " << describe(pixels.at(p.x, p.y))
        << " instead of " << describe(p.color);
  expectMatchesGolden(std::string("sprite_") + c.name);
}

// To work out a probe, take a point from the anchor, scale it, turn it clockwise by (x, y) -> (y,
// -x) for 90 degrees, and add 64. In the corner pivot case the middle of red is (4, 12), scaled to
// (8, 24), turned to (24, -8), so it shows at (88, 56). The mirrored_x and flipped_x cases expect
// the same colours, because about a centred anchor both swap left and right.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteTransform,
    ::testing::Values(
        // Covers 56..72 on both axes.
        TransformCase{"anchor_centre",
                      {0.5f, 0.5f},
                      0,
                      {1, 1},
                      false,
                      {{60, 68, RED},
                       {68, 68, GREEN},
                       {60, 60, BLUE},
                       {68, 60, WHITE},
                       {52, 64, BLACK},
                       {76, 64, BLACK}}},
        // Covers 64..80: the position is the bottom-left corner.
        TransformCase{"anchor_bottom_left",
                      {0, 0},
                      0,
                      {1, 1},
                      false,
                      {{68, 76, RED}, {76, 68, WHITE}, {60, 60, BLACK}, {60, 68, BLACK}}},
        // Clockwise: the top-left quadrant turns to the top right.
        TransformCase{"rotated_90",
                      {0.5f, 0.5f},
                      90,
                      {1, 1},
                      false,
                      {{68, 68, RED}, {68, 60, GREEN}, {60, 60, WHITE}, {60, 68, BLUE}}},
        TransformCase{"scaled_2",
                      {0.5f, 0.5f},
                      0,
                      {2, 2},
                      false,
                      {{52, 76, RED}, {76, 52, WHITE}, {50, 66, RED}, {46, 64, BLACK}}},
        TransformCase{"mirrored_x",
                      {0.5f, 0.5f},
                      0,
                      {-1, 1},
                      false,
                      {{60, 68, GREEN}, {68, 68, RED}, {60, 60, WHITE}, {68, 60, BLUE}}},
        TransformCase{"mirrored_y",
                      {0.5f, 0.5f},
                      0,
                      {1, -1},
                      false,
                      {{60, 68, BLUE}, {60, 60, RED}, {68, 68, WHITE}}},
        TransformCase{"flipped_x",
                      {0.5f, 0.5f},
                      0,
                      {1, 1},
                      true,
                      {{60, 68, GREEN}, {68, 68, RED}, {60, 60, WHITE}, {68, 60, BLUE}}},
        // Pivot at the corner: scaled to 32 and turned clockwise it hangs below and right.
        TransformCase{
            "corner_pivot_turn_and_scale",
            {0, 0},
            90,
            {2, 2},
            false,
            {{88, 56, RED}, {88, 40, GREEN}, {72, 56, BLUE}, {72, 40, WHITE}, {72, 72, BLACK}}}),
    [](const ::testing::TestParamInfo<TransformCase>& info) { return info.param.name; });

TEST_F(RenderTest, SpriteWithoutImageDrawsNothingButKeepsItsSizeAndChildren) {
  engine::Scene* scene = runScene();
  engine::Sprite* empty = engine::Sprite::create();
  // With no texture to take a size from, the size is set by hand. The child's place depends on it:
  // with a size of zero the content origin would be (64, 64) and the child would land at (84, 79).
  empty->setContentSize({40, 30});
  empty->setPosition(64, 64);
  engine::Sprite* child =
      engine::Sprite::createWithTexture(quadrantTexture(8, WHITE, WHITE, WHITE, WHITE));
  child->setPosition(20, 15);  // the centre of the empty sprite's content
  empty->addChild(child);
  scene->addChild(empty);

  const Pixels pixels = frame();
  EXPECT_EQ(empty->getContentSize(), engine::Size(40, 30));
  EXPECT_EQ(empty->getTexture(), nullptr);
  EXPECT_EQ(renderer->getDrawCalls(), 1u) << "only the child draws";
  // The empty sprite is centred on (64, 64), so its content origin is at (44, 49).
  EXPECT_TRUE(near(pixels.at(64, 64), WHITE));
  // Inside the empty sprite's 44..84 by 49..79 box but outside the child's 60..68, so black here
  // shows that the empty sprite paints nothing.
  EXPECT_TRUE(near(pixels.at(48, 52), BLACK));
}

}  // namespace
