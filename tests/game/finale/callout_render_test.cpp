// The call-out as it is drawn: the rectangle's four sides where the layout mapping puts its
// corners, the leader line between its points, in the character's colour and two points wide,
// and the whole call-out shrunk by the fit factor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/parameters.h"
#include "engine/core/scene.h"
#include "finale/frame360.h"
#include "lesson/current_animal_config.h"
#include "support/render_fixture.h"

namespace {

using render_testing::near;
using render_testing::SIZE;

const engine::Color4B kRed{255, 0, 0, 255};
const engine::Color4B kBlack{0, 0, 0, 255};

class CallOutRenderTest : public render_testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    Parameters::resetForTests();
    Parameters* p = Parameters::getInstance();
    p->visibleWidth = SIZE;
    p->visibleHeight = SIZE;
    p->layoutScale = 0.5f;
    p->textureScale = 1.0f;
    CurrentAnimalConfig::create("Bear", "ff0000", {0.5f, 0.5f}, {10, 10}, 0, 0);
    scene = engine::Scene::create();
    director->runWithScene(scene);
  }
  void TearDown() override {
    CurrentAnimalConfig::destroyInstance();
    Parameters::resetForTests();
    RenderTest::TearDown();
  }
  // The colour at a screen point, with what is expected there for the message.
  static void expectAt(const render_testing::Pixels& pixels, int x, int y, engine::Color4B want) {
    EXPECT_TRUE(near(pixels.at(x, y), want))
        << "at (" << x << ", " << y << "): " << render_testing::describe(pixels.at(x, y));
  }

  engine::Scene* scene = nullptr;
};

TEST_F(CallOutRenderTest, SidesAndLeaderLieWhereTheLayoutPutsThem) {
  // The layout origin is (32, 64); a design unit is half a point. Corners (-40, -40) and
  // (40, 40) land on (12, 44) and (52, 84); the leader runs from (52, 64) to (72, 64).
  Frame360 callOut(-40, -40, 40, 40, {{40, 0}, {80, 0}}, {0, 0}, "", 1);
  scene->addChild(callOut.getLayer());
  const render_testing::Pixels pixels = frame();
  for (auto [x, y] :
       std::vector<std::pair<int, int>>{{12, 60}, {52, 50}, {30, 44}, {30, 84}, {62, 64}, {70, 64}})
    expectAt(pixels, x, y, kRed);
  // Inside, outside and beside the two-point-wide lines stays empty.
  for (auto [x, y] : std::vector<std::pair<int, int>>{
           {32, 60}, {8, 60}, {15, 60}, {56, 50}, {62, 68}, {80, 64}, {30, 90}})
    expectAt(pixels, x, y, kBlack);
}

TEST_F(CallOutRenderTest, TheFitFactorShrinksTheCallOutAroundTheOrigin) {
  // k = 0.5: the same corners land on (22, 54) and (42, 74).
  Frame360 callOut(-40, -40, 40, 40, {}, {0, 0}, "", 0.5f);
  scene->addChild(callOut.getLayer());
  const render_testing::Pixels pixels = frame();
  for (auto [x, y] : std::vector<std::pair<int, int>>{{22, 64}, {42, 64}, {32, 54}, {32, 74}})
    expectAt(pixels, x, y, kRed);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{12, 64}, {52, 64}, {32, 64}})
    expectAt(pixels, x, y, kBlack);
}

}  // namespace
