// A node drawn into a render texture, saved as a PNG with alpha and read back from the file.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/nodes/sprite.h"
#include "engine/render/render_texture.h"
#include "support/render_fixture.h"
#include "support/temp_dir.h"

namespace {

using engine::Color4B;
using namespace render_testing;

// Draws nodes into an off-screen render texture and checks both the PNG saved from it and the
// screen frame drawn afterwards. The path runs from render() through saveToFile() to an Image read
// back from disk, whose pixels are then probed. googletest builds a new fixture for each test, so
// the tests share no TempDir object, and the file count in the first test relies on that.
class RenderTextureTest : public RenderTest {
 protected:
  testing_support::TempDir dir;
};

TEST_F(RenderTextureTest, SavedPngKeepsTransparencyAndStraightColours) {
  runScene();
  // The card never joins the scene; it is handed straight to render(). It stays at the origin, so
  // its children's positions are also pixel positions in the target.
  engine::Node* card = engine::Node::create();
  const Color4B red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255},
      white{255, 255, 255, 255};
  engine::Sprite* picture =
      engine::Sprite::createWithTexture(quadrantTexture(32, red, green, blue, white));
  // Covers 24..56 by 48..80, so (32, 72) falls in the red top-left quadrant and (48, 56) in the
  // white bottom-right one.
  picture->setPosition(40, 64);
  card->addChild(picture);
  engine::Sprite* veil =
      engine::Sprite::createWithTexture(quadrantTexture(16, white, white, white, white));
  veil->setOpacity(128);
  // Covers 92..108 across, clear of the picture, so only the transparent target lies beneath it.
  veil->setPosition(100, 64);
  card->addChild(veil);

  engine::RenderTexture* target = engine::RenderTexture::create(128, 128);
  ASSERT_NE(target, nullptr);
  target->render(card);
  const std::string path = dir.file("card.png");
  ASSERT_TRUE(target->saveToFile(path));

  engine::Image readBack;
  ASSERT_TRUE(readBack.initWithImageFile(path));
  ASSERT_EQ(readBack.getWidth(), 128);
  ASSERT_TRUE(readBack.hasAlpha());
  Pixels file = pixelsOf(&readBack);
  EXPECT_EQ(file.at(5, 5).a, 0) << "nothing drawn there: transparent";
  EXPECT_TRUE(near(file.at(32, 72), red)) << describe(file.at(32, 72));
  EXPECT_TRUE(near(file.at(48, 56), white));
  // The file holds straight white at alpha 128, which reading premultiplies to 128 grey; had
  // the file kept the premultiplied pixels, it would read back as 64.
  EXPECT_TRUE(near(file.at(100, 64), {128, 128, 128, 128}, 2)) << describe(file.at(100, 64));
  expectImageMatchesGolden(&readBack, "render_texture_card");

  // Only the file itself is left: the temporary one was renamed over it.
  size_t files = 0;
  // Adds 1 for a regular file and 0 for anything else; a leftover temporary file would bring the
  // total to 2.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);
}

TEST_F(RenderTextureTest, SavingIntoAMissingFolderFailsAndWritesNothing) {
  runScene();
  engine::RenderTexture* target = engine::RenderTexture::create(16, 16);
  ASSERT_NE(target, nullptr);
  target->render(engine::Node::create());
  // Keeps the expected complaint out of the test log; its text is dropped unchecked.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(target->saveToFile(dir.file("no/such/folder/card.png")));
  testing::internal::GetCapturedStderr();
  // Looks for the topmost missing folder, so creating even part of the path would fail the test.
  EXPECT_FALSE(std::filesystem::exists(dir.file("no")));
}

TEST_F(RenderTextureTest, DrawingIntoTheTargetLeavesTheFrameAlone) {
  engine::Scene* scene = runScene();
  const Color4B white{255, 255, 255, 255};
  engine::Sprite* onScreen =
      engine::Sprite::createWithTexture(quadrantTexture(16, white, white, white, white));
  onScreen->setPosition(64, 64);
  scene->addChild(onScreen);
  // Held by a RefPtr because the target is used again after frame(); the other tests draw no frame
  // while they need theirs.
  engine::RefPtr<engine::RenderTexture> target(engine::RenderTexture::create(32, 32));
  ASSERT_NE(target, nullptr);
  engine::Node* elsewhere = engine::Node::create();
  // The clear colour is in floats from 0 to 1, so this opaque blue reads back as 255. It differs
  // from the frame's black, so if it leaked to the screen, the probe at (10, 10) would show it.
  target->render(elsewhere, {0, 0, 1, 1});
  const Pixels pixels = frame();
  EXPECT_TRUE(near(pixels.at(64, 64), white));
  EXPECT_TRUE(near(pixels.at(10, 10), {0, 0, 0, 255}));
  Pixels targetPixels = pixelsOf(target->newImage());
  EXPECT_TRUE(near(targetPixels.at(5, 5), {0, 0, 255, 255})) << "cleared to its own colour";
}

}  // namespace
