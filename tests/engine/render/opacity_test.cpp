// Opacity and tint, on their own and cascading from a parent to its children.
#include <gtest/gtest.h>

#include <vector>

#include "engine/nodes/sprite.h"
#include "support/render_fixture.h"

namespace {

using engine::Color4B;
using namespace render_testing;

// Draws small sprites and reads pixels back from the frame to check how opacity, tint and blending
// combine. The parameterised test takes its cascade switches and expected colours from a table,
// while the plain tests cover a straight-alpha texture and sprites at opacity 0. Each picture is
// built the same way: runScene() gives the scene, the sprites are added, and frame() returns the
// pixels. The draw count is read after frame(), so it belongs to the picture just checked.
const Color4B WHITE{255, 255, 255, 255};

// The two colours are what the finished frame shows over black, not the values set on the nodes.
// The name also ends the golden image's name and the test's own, so renaming a case means renaming
// its golden, and names must be unique and hold only letters, digits and underscores.
struct CascadeCase {
  const char* name;
  bool cascadeOpacity;
  bool cascadeColor;
  Color4B parentShows;
  Color4B childShows;
};

// googletest finds this by argument type and uses it in failure messages; without it the parameter
// would be printed as raw bytes.
void PrintTo(const CascadeCase& c, std::ostream* os) {
  *os << c.name;
}

class OpacityCascade : public RenderTest, public ::testing::WithParamInterface<CascadeCase> {};

TEST_P(OpacityCascade, ChildSeesTheParentOnlyWhenItCascades) {
  const CascadeCase& c = GetParam();
  engine::Scene* scene = runScene();
  // White throughout, so a pixel shows just the tint and opacity that reached it.
  engine::Texture2D* white = quadrantTexture(16, WHITE, WHITE, WHITE, WHITE);
  engine::Sprite* parent = engine::Sprite::createWithTexture(white);
  parent->setPosition(40, 64);
  parent->setCascadeOpacityEnabled(c.cascadeOpacity);
  parent->setCascadeColorEnabled(c.cascadeColor);
  engine::Sprite* child = engine::Sprite::createWithTexture(white);
  // Child positions count from the parent's bottom-left corner. The parent covers 32..48 by
  // 56..72, so the child lands at (32 + 56, 56 + 8) = (88, 64), clear of the parent's own pixels.
  child->setPosition(56, 8);  // 48 to the right of the parent's centre
  parent->addChild(child);
  scene->addChild(parent);
  // Set once the child is attached, so cascading has to reach a child already in the tree.
  parent->setOpacity(128);
  parent->setColor({255, 0, 0});

  const Pixels pixels = frame();
  EXPECT_TRUE(near(pixels.at(40, 64), c.parentShows)) << describe(pixels.at(40, 64));
  EXPECT_TRUE(near(pixels.at(88, 64), c.childShows)) << describe(pixels.at(88, 64));
  expectMatchesGolden(std::string("opacity_") + c.name);
}

// Half-transparent red over black is (128, 0, 0).
INSTANTIATE_TEST_SUITE_P(
    Cases, OpacityCascade,
    ::testing::Values(
        CascadeCase{"no_cascade", false, false, {128, 0, 0, 255}, {255, 255, 255, 255}},
        CascadeCase{"opacity_cascades", true, false, {128, 0, 0, 255}, {128, 128, 128, 255}},
        CascadeCase{"both_cascade", true, true, {128, 0, 0, 255}, {128, 0, 0, 255}}),
    [](const auto& info) { return info.param.name; });

TEST_F(RenderTest, NonPremultipliedTextureBlendsByItsAlpha) {
  engine::Scene* scene = runScene();
  // A straight-alpha texture: full red at alpha 128 must show half red, not full red.
  const uint8_t pixel[4] = {255, 0, 0, 128};
  std::vector<uint8_t> data;
  for (int i = 0; i < 16 * 16; ++i)
    data.insert(data.end(), pixel, pixel + 4);
  // The last argument says whether the colours are already multiplied by alpha; here they are not.
  engine::Texture2D* straight = engine::Texture2D::createWithData(
      data.data(), data.size(), engine::PixelFormat::RGBA8888, 16, 16, false);
  engine::Sprite* sprite = engine::Sprite::createWithTexture(straight);
  sprite->setPosition(64, 64);
  scene->addChild(sprite);
  // The sprite was given no blend function, so this one follows from its texture. Red then shows
  // as 255 * 128 / 255 = 128; blended as premultiplied it would stay at 255.
  EXPECT_EQ(sprite->getBlendFunc(), engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
  const Pixels pixels = frame();
  EXPECT_TRUE(near(pixels.at(64, 64), {128, 0, 0, 255})) << describe(pixels.at(64, 64));
}

// A sprite faded to nothing is not sent where its blending would leave the target as it was;
// where its blending would still write (a straight texture added, an opaque copy), it draws.
TEST_F(RenderTest, AFullyTransparentSpriteIsSentOnlyWhereItWouldChangePixels) {
  const Color4B GREY{100, 100, 100, 255};
  struct Case {
    const char* what;
    bool premultiplied;
    // When false, blend is ignored and the sprite keeps the function it took from its texture.
    bool ownBlend;
    engine::BlendFunc blend;
    unsigned drawCalls;  // the grey ground's and, when sent, the sprite's
    Color4B shows;
  };
  // With ONE, ONE the straight red goes in whole although its alpha is 0: 100 + 255 stops at 255,
  // giving (255, 100, 100). The opaque copy replaces the grey with the premultiplied colour, which
  // opacity 0 has brought to black.
  const Case cases[] = {
      {"premultiplied, its own blending", true, false, {}, 1, GREY},
      {"straight alpha, its own blending", false, false, {}, 1, GREY},
      {"additive", false, true, engine::BlendFunc::ADDITIVE, 1, GREY},
      {"straight colour added as it is",
       false,
       true,
       {engine::BlendFunc::ONE, engine::BlendFunc::ONE},
       2,
       {255, 100, 100, 255}},
      {"an opaque copy writes its nothing",
       true,
       true,
       engine::BlendFunc::DISABLE,
       2,
       {0, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Scene* scene = runScene();
    engine::Sprite* ground =
        engine::Sprite::createWithTexture(quadrantTexture(16, GREY, GREY, GREY, GREY));
    ground->setPosition(64, 64);
    // 16 * 8 = 128 pixels wide around 64, so the ground lies under the whole of the faded sprite.
    ground->setScale(8);
    scene->addChild(ground);
    // At alpha 255 the premultiplied and straight forms are the same bytes, so one buffer serves
    // both kinds of case.
    const uint8_t red[4] = {255, 0, 0, 255};
    std::vector<uint8_t> data;
    for (int i = 0; i < 16 * 16; ++i)
      data.insert(data.end(), red, red + 4);
    engine::Sprite* faded = engine::Sprite::createWithTexture(engine::Texture2D::createWithData(
        data.data(), data.size(), engine::PixelFormat::RGBA8888, 16, 16, c.premultiplied));
    faded->setPosition(64, 64);
    if (c.ownBlend) faded->setBlendFunc(c.blend);
    faded->setOpacity(0);
    scene->addChild(faded);
    const Pixels pixels = frame();
    EXPECT_EQ(renderer->getDrawCalls(), c.drawCalls);
    EXPECT_TRUE(near(pixels.at(64, 64), c.shows)) << describe(pixels.at(64, 64));
  }
}

}  // namespace
