// A screenshot file holds what the frame shows: the top row first, opaque, the same colours as
// the frame read back in memory.
#include <gtest/gtest.h>

#include <string>

#include "engine/nodes/sprite.h"
#include "engine/render/image.h"
#include "support/render_fixture.h"
#include "support/temp_dir.h"

namespace {

using engine::Color4B;
using namespace render_testing;

TEST_F(RenderTest, AScreenshotFileHoldsTheFrameTopRowFirstAndOpaque) {
  engine::Scene* scene = runScene();
  // Four quadrants, one of them half transparent over the black clear colour.
  engine::Sprite* sprite = engine::Sprite::createWithTexture(quadrantTexture(
      SIZE, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}, {250, 200, 20, 255}));
  sprite->setPosition(SIZE / 2.0f, SIZE / 2.0f);
  scene->addChild(sprite);
  const Pixels shown = frame();

  testing_support::TempDir dir;
  const std::string path = dir.file("shot.png");
  ASSERT_TRUE(renderer->saveScreenshot(path));
  engine::RefPtr<engine::Image> saved(engine::Image::create());
  ASSERT_TRUE(saved->initWithImageFile(path));
  ASSERT_EQ(saved->getWidth(), shown.width);
  ASSERT_EQ(saved->getHeight(), shown.height);
  EXPECT_EQ(saved->getPixelFormat(), engine::PixelFormat::RGB888) << "a shot has no alpha";

  const Pixels file = pixelsOf(saved.get());
  int differing = 0;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x)
      if (file.at(x, y).r != shown.at(x, y).r || file.at(x, y).g != shown.at(x, y).g ||
          file.at(x, y).b != shown.at(x, y).b || file.at(x, y).a != 255)
        ++differing;
  EXPECT_EQ(differing, 0);
  // Top left is red in the file as on screen: the rows were turned over once, not twice.
  EXPECT_TRUE(near(file.at(4, SIZE - 5), {255, 0, 0, 255})) << describe(file.at(4, SIZE - 5));
  EXPECT_TRUE(near(file.at(SIZE - 5, 4), {250, 200, 20, 255})) << describe(file.at(SIZE - 5, 4));
  EXPECT_EQ(shown.at(4, 4).a, 255) << "the frame in memory is opaque too";
}

}  // namespace
