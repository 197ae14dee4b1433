// DrawNode shapes and the colour layer, by the pixels inside and just outside their edges.
#include <gtest/gtest.h>

#include "engine/core/layer_color.h"
#include "engine/nodes/draw_node.h"
#include "support/render_fixture.h"

namespace {

using engine::Color4B;
using namespace render_testing;

const Color4B BLACK{0, 0, 0, 255};

TEST_F(RenderTest, DrawNodeSegmentHasRoundCapsOfItsRadius) {
  engine::Scene* scene = runScene();
  engine::DrawNode* shapes = engine::DrawNode::create();
  // With radius 6 round its ends the segment covers x 14..114 and y 58..70; the dot below it
  // covers x 54..74 and y 14..34.
  shapes->drawSegment({20, 64}, {108, 64}, 6, {1.0f, 0.5f, 0.0f, 1.0f});
  shapes->drawDot({64, 24}, 10, {0.0f, 1.0f, 1.0f, 1.0f});
  shapes->drawPolygon({{20, 96}, {50, 96}, {35, 120}}, {0.0f, 0.0f, 1.0f, 1.0f}, 2,
                      {1.0f, 1.0f, 1.0f, 1.0f});
  scene->addChild(shapes);

  const Pixels pixels = frame();
  // The 0.5 green of the segment is 127.5 of 255, taken as 128 here and covered by the tolerance.
  const Color4B orange{255, 128, 0, 255}, cyan{0, 255, 255, 255}, blue{0, 0, 255, 255},
      white{255, 255, 255, 255};
  struct Probe {
    int x, y;
    Color4B color;
    const char* what;
  };
  // The caps are told by distance from the end at (20,64): (15,64) is 5 away and inside the radius
  // of 6, while (15,69) is about 7.1 away, outside a round cap but inside a square one. (64,35) is
  // 11 from the dot's centre, past its radius of 10.
  const Probe probes[] = {
      {64, 64, orange, "segment middle"},
      {64, 68, orange, "inside the radius"},
      {64, 71, BLACK, "beyond the radius"},
      {15, 64, orange, "round cap past the end"},
      {15, 69, BLACK, "corner a square cap would fill"},
      {64, 24, cyan, "dot centre"},
      {64, 35, BLACK, "outside the dot"},
      {35, 104, blue, "polygon inside"},
      {35, 96, white, "polygon border"},
      {60, 110, BLACK, "outside the polygon"},
  };
  for (const Probe& p : probes)
    EXPECT_TRUE(near(pixels.at(p.x, p.y), p.color, 8))
        << p.what << ": " << describe(pixels.at(p.x, p.y)) << " instead of " << describe(p.color);
  expectMatchesGolden("draw_node_shapes");
}

TEST_F(RenderTest, DrawNodeOpacityScalesItsShapesAndClearEmptiesIt) {
  engine::Scene* scene = runScene();
  engine::DrawNode* shapes = engine::DrawNode::create();
  shapes->drawDot({64, 64}, 20, {1.0f, 1.0f, 1.0f, 1.0f});
  // Set after the dot was recorded, so the opacity has to act on shapes the node already holds:
  // white at 128 of 255 over black gives 128.
  shapes->setOpacity(128);
  scene->addChild(shapes);
  Pixels pixels = frame();
  EXPECT_TRUE(near(pixels.at(64, 64), {128, 128, 128, 255})) << describe(pixels.at(64, 64));

  shapes->clear();
  EXPECT_EQ(shapes->getVertexCount(), 0u);
  pixels = frame();
  EXPECT_TRUE(near(pixels.at(64, 64), BLACK));
  EXPECT_EQ(renderer->getDrawCalls(), 0u);
}

TEST_F(RenderTest, LayerColorFillsItsRectangleWithItsColourAndOpacity) {
  engine::Scene* scene = runScene();
  engine::LayerColor* layer = engine::LayerColor::create({0, 200, 100, 255}, 64, 32);
  layer->setPosition(16, 16);
  scene->addChild(layer);
  // Covers x 80..112 and y 80..112, clear of the first layer, so it blends with the black
  // background alone.
  engine::LayerColor* veil = engine::LayerColor::create({255, 255, 255, 128}, 32, 32);
  veil->setPosition(80, 80);
  scene->addChild(veil);

  const Pixels pixels = frame();
  EXPECT_TRUE(near(pixels.at(20, 20), {0, 200, 100, 255})) << describe(pixels.at(20, 20));
  EXPECT_TRUE(near(pixels.at(78, 46), {0, 200, 100, 255}));
  EXPECT_TRUE(near(pixels.at(81, 49), BLACK)) << "the layer ends at x 80, y 48";
  EXPECT_TRUE(near(pixels.at(96, 96), {128, 128, 128, 255})) << describe(pixels.at(96, 96));
  // The opaque fill is drawn without blending, the veil with it: two batches.
  EXPECT_EQ(renderer->getDrawCalls(), 2u);
  expectMatchesGolden("layer_color");
}

TEST_F(RenderTest, ColourFillsBatchWhenTheyBlendAlike) {
  struct Case {
    uint8_t first, second;  // opacities
    unsigned drawCalls;
  };
  // What splits a batch is opaque against blended, not the opacity itself: 128 and 100 both blend
  // and share a call, while 255 beside 128 takes two in either order.
  const Case cases[] = {{255, 255, 1}, {128, 100, 1}, {255, 128, 2}, {128, 255, 2}};
  for (const Case& c : cases) {
    // A new scene for each case, so the two fills are all that is counted.
    engine::Scene* scene = runScene();
    for (int i = 0; i < 2; ++i) {
      auto* fill = engine::LayerColor::create({200, 50, 50, i ? c.second : c.first}, 20, 20);
      fill->setPosition(10.0f + 40 * i, 10);
      scene->addChild(fill);
    }
    frame();
    EXPECT_EQ(renderer->getDrawCalls(), c.drawCalls) << int(c.first) << " then " << int(c.second);
  }
}

}  // namespace
