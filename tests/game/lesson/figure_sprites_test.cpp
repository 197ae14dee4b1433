// Figure sprites: the layer stack of a component and its cross-fade timeline, the figure that
// draws only itself, and the character configuration the figure is placed by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/parameters.h"
#include "engine/core/renderer.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "game/lesson/lesson_fixture.h"
#include "lesson/alpha_sprite.h"
#include "lesson/current_animal_config.h"
#include "lesson/figure.h"

namespace lesson_test {
namespace {

// The three frames differ in size, so a content size or bounding box tells which of them it came
// from.
class FigureSpritesTest : public LessonTest {
 protected:
  void SetUp() override {
    LessonTest::SetUp();
    addFrame("l0.png", 100, 100);
    addFrame("l1.png", 120, 80);
    addFrame("l2.png", 250, 200);
  }
};

// Layer i is a child with local z-order i, so later names lie on top. The sprite takes the name of
// its top layer, while at the start just the bottom one can be seen. A sprite made from a single
// name is built the same way, with one layer.
TEST_F(FigureSpritesTest, LayersStackBottomFirstAndOnlyTheFirstIsOpaque) {
  AlphaSprite* sprite = AlphaSprite::createWithSpriteFrameNames({"l0.png", "l1.png", "l2.png"});
  ASSERT_NE(sprite, nullptr);
  ASSERT_EQ(sprite->layers.size(), 3u);
  EXPECT_EQ(sprite->frameName, "l2.png");
  EXPECT_EQ(sprite->getTexture(), nullptr);  // draws nothing itself
  const std::vector<uint8_t> opacities = {255, 0, 0};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sprite->layers[i]->getParent(), sprite);
    EXPECT_EQ(sprite->layers[i]->getLocalZOrder(), static_cast<int>(i));
    EXPECT_EQ(sprite->layers[i]->getOpacity(), opacities[i]);
  }
  EXPECT_EQ(sprite->layers[1]->frameName, "l1.png");

  AlphaSprite* single = AlphaSprite::createWithSpriteFrameName("l1.png");
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->layers.size(), 1u);
  EXPECT_EQ(single->frameName, "l1.png");
}

// One unknown name spoils the whole stack, even after a good one, and an empty list makes nothing
// either. Callers have to check the result for null.
TEST_F(FigureSpritesTest, AMissingFrameMakesNoSprite) {
  EXPECT_EQ(Part::createWithSpriteFrameName("nowhere.png"), nullptr);
  EXPECT_EQ(AlphaSprite::createWithSpriteFrameNames({"l0.png", "nowhere.png"}), nullptr);
  EXPECT_EQ(AlphaSprite::createWithSpriteFrameNames({}), nullptr);
  EXPECT_EQ(Figure::createWithSpriteFrameName("nowhere.png"), nullptr);
  EXPECT_EQ(Figure::createWithSpriteFrame(nullptr), nullptr);
  Part* part = Part::createWithSpriteFrameName("l0.png");
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->frameName, "l0.png");
}

// Expected opacity of a fade from `from` to `to` at progress p, as the fade rounds it.
int faded(int from, int to, double p) {
  // The clamp holds the start value before a fade and the end value after it, so callers can pass
  // any progress. Halves round away from zero: half-way from 255 to 0 is 127.5 and gives 128.
  return static_cast<int>(std::lround(from + (to - from) * std::clamp(p, 0.0, 1.0)));
}

TEST_F(FigureSpritesTest, CrossFadesRunOneAfterAnotherFrameByFrame) {
  // The sprite never joins the stage, so this reference keeps it alive while frames pass and its
  // layers are read.
  const engine::RefPtr<AlphaSprite> sprite(
      AlphaSprite::createWithSpriteFrameNames({"l0.png", "l1.png", "l2.png"}));
  // Each pair is a delay and a fade time, and the pairs run one after another: 0 + 0.5 + 1.0 + 0.3
  // = 1.8 s.
  engine::FiniteTimeAction* animation = sprite->getAnimation({{0, 0.5f}, {1.0f, 0.3f}}, false);
  EXPECT_NEAR(animation->getDuration(), 1.8, 1e-6);
  // Run by the stage, not by the sprite: each fade still acts on its own layer.
  run(animation);
  for (int k = 1; k <= 115; ++k) {
    step();
    const double t = k / 60.0;
    const double first = t / 0.5;
    // The second fade begins at 1.5 s, after the first fade of 0.5 s and its own delay of 1.0 s.
    const double second = (t - 1.5) / 0.3;
    const int l0 = faded(255, 0, first);
    // The middle layer takes part in both fades: it comes in with the first, stays opaque during
    // the delay and goes out with the second. At frame 15 progress is 0.5, so layers 0 and 1 are
    // both expected at 128.
    const int l1 = t < 1.5 ? faded(0, 255, first) : faded(255, 0, second);
    const int l2 = faded(0, 255, second);
    ASSERT_NEAR(sprite->layers[0]->getOpacity(), l0, 1) << "frame " << k;
    ASSERT_NEAR(sprite->layers[1]->getOpacity(), l1, 1) << "frame " << k;
    ASSERT_NEAR(sprite->layers[2]->getOpacity(), l2, 1) << "frame " << k;
    // 1.8 s is frame 108. The action must still be running one frame earlier and be gone on that
    // frame; the loop then goes on to 115 to show that the opacities stay put.
    if (k == 107) {
      EXPECT_EQ(stage->getNumberOfRunningActions(), 1u);
    }
    if (k == 108) {
      EXPECT_EQ(stage->getNumberOfRunningActions(), 0u);
    }
  }
  EXPECT_EQ(sprite->layers[0]->getOpacity(), 0);
  EXPECT_EQ(sprite->layers[1]->getOpacity(), 0);
  EXPECT_EQ(sprite->layers[2]->getOpacity(), 255);
}

TEST_F(FigureSpritesTest, ZeroOrNegativeDelaysAddNoWait) {
  AlphaSprite* sprite = AlphaSprite::createWithSpriteFrameNames({"l0.png", "l1.png", "l2.png"});
  // The delay of −1 counts as 0 and takes nothing off the total: 0.5 + 0.25 = 0.75 s.
  EXPECT_NEAR(sprite->getAnimation({{-1.0f, 0.5f}, {0, 0.25f}}, false)->getDuration(), 0.75, 1e-6);
  // Too few intervals leave the upper layers alone rather than reading past the list.
  EXPECT_NEAR(sprite->getAnimation({{0.5f, 0.5f}}, false)->getDuration(), 1.0, 1e-6);
  AlphaSprite* single = AlphaSprite::createWithSpriteFrameName("l0.png");
  // A single layer has nothing to fade to, so its interval is ignored and the action takes no
  // time.
  EXPECT_EQ(single->getAnimation({{1, 1}}, false)->getDuration(), 0);
}

// The first fade has no delay and sounds on frame 1. The second sounds at 0.5 + 1.0 = 1.5 s, frame
// 90, when its delay is over and not when the delay begins.
TEST_F(FigureSpritesTest, TheAppearSoundStartsEachCrossFadeAfterItsDelay) {
  AlphaSprite* sprite = AlphaSprite::createWithSpriteFrameNames({"l0.png", "l1.png", "l2.png"});
  run(sprite->getAnimation({{0, 0.5f}, {1.0f, 0.3f}}, true));
  stepTo(120);
  EXPECT_EQ(played(),
            (std::vector<Played>{{"SOUND_DESIGN/appear.mp3", 1}, {"SOUND_DESIGN/appear.mp3", 90}}));
}

// Scenes hold their sprites as plain nodes and sprites: the layers must follow all the same.
TEST_F(FigureSpritesTest, TheGlobalZOrderReachesEveryLayerThroughEveryBaseType) {
  // Each entry makes the same call through a different static type. A setter that merely hid the
  // base one, without overriding it, would pass the first entry and miss the layers in the calls
  // through a base.
  const std::vector<std::pair<const char*, std::function<void(AlphaSprite*, float)>>> holders = {
      {"AlphaSprite", [](AlphaSprite* s, float z) { s->setGlobalZOrder(z); }},
      {"Part", [](AlphaSprite* s, float z) { static_cast<Part*>(s)->setGlobalZOrder(z); }},
      {"Sprite",
       [](AlphaSprite* s, float z) { static_cast<engine::Sprite*>(s)->setGlobalZOrder(z); }},
      {"Node", [](AlphaSprite* s, float z) { static_cast<engine::Node*>(s)->setGlobalZOrder(z); }},
  };
  for (const auto& [held, set] : holders) {
    SCOPED_TRACE(held);
    AlphaSprite* sprite = AlphaSprite::createWithSpriteFrameNames({"l0.png", "l1.png"});
    set(sprite, -1);
    EXPECT_EQ(sprite->getGlobalZOrder(), -1);
    for (const Part* layer : sprite->layers)
      EXPECT_EQ(layer->getGlobalZOrder(), -1);
  }
}

// The box is the 250 × 200 top layer centred on the origin, hence −125 and −100; scale 3, the
// position and the smaller l0.png have no effect. It must be the same through each base type, and
// a sprite without layers gives an empty box.
TEST_F(FigureSpritesTest, TheBoundingBoxIsTheTopLayersInTheSpritesOwnSpace) {
  AlphaSprite* sprite = AlphaSprite::createWithSpriteFrameNames({"l0.png", "l2.png"});
  sprite->setScale(3);
  sprite->setPosition(500, 400);
  EXPECT_EQ(sprite->getBoundingBox(), engine::Rect(-125, -100, 250, 200));
  EXPECT_EQ(static_cast<engine::Node*>(sprite)->getBoundingBox(),
            engine::Rect(-125, -100, 250, 200));
  EXPECT_EQ(static_cast<engine::Sprite*>(sprite)->getBoundingBox(),
            engine::Rect(-125, -100, 250, 200));
  EXPECT_EQ(static_cast<Part*>(sprite)->getBoundingBox(), engine::Rect(-125, -100, 250, 200));
  EXPECT_EQ(AlphaSprite::create()->getBoundingBox(), engine::Rect());

  // A Part keeps the ordinary box, with its own transform.
  Part* part = Part::createWithSpriteFrameName("l0.png");
  // 100 × 100 at scale 2 is 200 × 200, and centred on (500, 400) it starts at (400, 300).
  part->setScale(2);
  part->setPosition(500, 400);
  EXPECT_EQ(part->getBoundingBox(), engine::Rect(400, 300, 200, 200));
}

// Counts the quads a visit hands the renderer.
class QuadCounter : public engine::Renderer {
 public:
  void addQuads(const engine::QuadCommand&) override { ++quads; }
  int quads = 0;
};

// The plain sprite with the same kind of child is the control: it yields two quads, so the
// figure's single quad means its child was passed over and not that children never draw.
TEST_F(FigureSpritesTest, AFigureDrawsOnlyItsOwnImage) {
  Figure* figure = Figure::createWithSpriteFrameName("l0.png");
  ASSERT_NE(figure, nullptr);
  figure->addChild(engine::Sprite::createWithSpriteFrameName("l1.png"));
  engine::Sprite* plain = engine::Sprite::createWithSpriteFrameName("l0.png");
  plain->addChild(engine::Sprite::createWithSpriteFrameName("l1.png"));

  QuadCounter figureQuads, plainQuads, hiddenQuads;
  figure->visit(figureQuads, engine::Mat4(1.0f), false);
  plain->visit(plainQuads, engine::Mat4(1.0f), false);
  figure->setVisible(false);
  figure->visit(hiddenQuads, engine::Mat4(1.0f), false);
  EXPECT_EQ(figureQuads.quads, 1);
  EXPECT_EQ(plainQuads.quads, 2);
  EXPECT_EQ(hiddenQuads.quads, 0);

  // The constructor form is handed to the pool like the factories' results.
  Figure* named = new Figure("l2.png");
  EXPECT_EQ(named->getContentSize(), engine::Size(250, 200));
}

struct PlacementCase {
  engine::Vec2 anchor;
  engine::Size size;
  float dx;
  float dy;
  engine::Vec2 position;
};

class CharacterPlacement : public LessonTest,
                           public ::testing::WithParamInterface<PlacementCase> {};

// The area's centre is (1920 − 1080 / 2, 1080 / 2) = (1380, 540), and the anchor moves the
// position so that the figure stays centred there. Anchor (1, 0) with size 400 × 600 gives 1380 +
// 200 and 540 − 300, so (1580, 240). The offsets dx and dy are then added.
TEST_P(CharacterPlacement, TheFigureStandsInTheMiddleOfTheFigureArea) {
  const PlacementCase& c = GetParam();
  Parameters* p = Parameters::getInstance();
  p->visibleWidth = 1920;
  p->visibleHeight = 1080;
  p->figureAreaWidth = 1080;
  const CurrentAnimalConfig config("Bear", "1e8d8f", c.anchor, c.size, c.dx, c.dy);
  EXPECT_EQ(config.position, c.position);
  EXPECT_EQ(config.anchor, c.anchor);
  EXPECT_EQ(config.color, (engine::Color3B{30, 141, 143}));
  EXPECT_EQ(config.name, "Bear");
  EXPECT_EQ(config.final360, nullptr);
}

// The last row has an anchor of 0.3, for which no centring is done: the position is just the
// offsets (5, 7).
INSTANTIATE_TEST_SUITE_P(
    Anchors, CharacterPlacement,
    ::testing::Values(PlacementCase{{0.5f, 0.5f}, {400, 600}, 0, 0, {1380, 540}},
                      PlacementCase{{0.5f, 0}, {400, 600}, 0, 0, {1380, 240}},
                      PlacementCase{{1.0f, 0}, {400, 600}, 0, 0, {1580, 240}},
                      PlacementCase{{0.5f, 0.5f}, {400, 600}, -20, 15, {1360, 555}},
                      PlacementCase{{0.3f, 0.3f}, {400, 600}, 5, 7, {5, 7}}),
    RowName());

TEST_F(LessonTest, CreateReplacesTheInstanceAndDestroyClearsIt) {
  CurrentAnimalConfig* bear = CurrentAnimalConfig::instance;
  CurrentAnimalConfig* owl = CurrentAnimalConfig::create("Owl", "FF0080", {0, 0}, {}, 0, 0);
  EXPECT_EQ(CurrentAnimalConfig::instance, owl);
  // The hexadecimal digits may be upper case here and lower case in the fixture's own colour.
  EXPECT_EQ(owl->color, (engine::Color3B{255, 0, 128}));
  CurrentAnimalConfig::destroyInstance();
  EXPECT_EQ(CurrentAnimalConfig::instance, nullptr);
  // TearDown() calls destroyInstance(), so the fixture's instance is put back for it.
  CurrentAnimalConfig::instance = bear;
}

}  // namespace
}  // namespace lesson_test
