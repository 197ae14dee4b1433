// Opacity and tint, on their own and cascading from a parent to its children.
#include <gtest/gtest.h>

#include "engine/nodes/sprite.h"
#include "support/render_fixture.h"

namespace {

using engine::Color4B;
using namespace render_testing;

const Color4B WHITE{255, 255, 255, 255};

struct CascadeCase {
  const char* name;
  bool cascadeOpacity;
  bool cascadeColor;
  Color4B parentShows;
  Color4B childShows;
};

void PrintTo(const CascadeCase& c, std::ostream* os) {
  *os << c.name;
}

class OpacityCascade : public RenderTest, public ::testing::WithParamInterface<CascadeCase> {};

TEST_P(OpacityCascade, ChildSeesTheParentOnlyWhenItCascades) {
  const CascadeCase& c = GetParam();
  engine::Scene* scene = runScene();
  engine::Texture2D* white = quadrantTexture(16, WHITE, WHITE, WHITE, WHITE);
  engine::Sprite* parent = engine::Sprite::createWithTexture(white);
  parent->setPosition(40, 64);
  parent->setCascadeOpacityEnabled(c.cascadeOpacity);
  parent->setCascadeColorEnabled(c.cascadeColor);
  engine::Sprite* child = engine::Sprite::createWithTexture(white);
  child->setPosition(56, 8);  // 48 to the right of the parent's centre
  parent->addChild(child);
  scene->addChild(parent);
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
  engine::Texture2D* straight = engine::Texture2D::createWithData(
      data.data(), data.size(), engine::PixelFormat::RGBA8888, 16, 16, false);
  engine::Sprite* sprite = engine::Sprite::createWithTexture(straight);
  sprite->setPosition(64, 64);
  scene->addChild(sprite);
  EXPECT_EQ(sprite->getBlendFunc(), engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
  const Pixels pixels = frame();
  EXPECT_TRUE(near(pixels.at(64, 64), {128, 0, 0, 255})) << describe(pixels.at(64, 64));
}

}  // namespace
