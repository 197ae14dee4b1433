// Atlas frames drawn from a property list written by the test: a plain frame and the same
// picture stored turned and trimmed must look the same on screen, the trimmed one placed by its
// offset inside its original size.
#include <gtest/gtest.h>

#include "engine/nodes/sprite.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "support/render_fixture.h"
#include "support/temp_dir.h"

namespace {

using engine::Color4B;
using namespace render_testing;

// No two quadrants share a colour, so a picture shown turned or mirrored puts a wrong colour under
// at least one probe.
const Color4B RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255},
    WHITE{255, 255, 255, 255}, BLACK{0, 0, 0, 255}, CLEAR{0, 0, 0, 0};

// The picture: 16 wide, 8 high, quadrants red / green over blue / white.
Color4B picture(int x, int yDown) {
  const bool top = yDown < 4, left = x < 8;
  return top ? (left ? RED : GREEN) : (left ? BLUE : WHITE);
}

// A 32x16 atlas: the picture as is at (0,0), and turned clockwise (8 wide, 16 high) at (20,0).
std::string writeAtlas(const testing_support::TempDir& dir) {
  std::vector<uint8_t> rgba(32 * 16 * 4, 0);
  auto put = [&](int x, int y, Color4B c) {
    uint8_t* p = &rgba[(size_t(y) * 32 + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
  };
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      // The same texel goes into both copies: (0,0) also lands at (27,0) and (15,7) at (20,15),
      // which fills x 20..27 and y 0..15 and leaves columns 16..19 empty between the copies.
      put(x, y, picture(x, y));
      // Turned clockwise, the picture's top-left corner lands at the stored top-right.
      put(20 + (7 - y), x, picture(x, y));
    }
  engine::Image image;
  EXPECT_TRUE(image.initWithRawData(rgba, 32, 16, engine::PixelFormat::RGBA8888, false));
  EXPECT_TRUE(image.saveToFile(dir.file("atlas.png")));
  // turned.png gives its size as it stands upright, 16x8, although it takes up 8x16 texels in the
  // atlas. The list names atlas.png without a directory, so the two files are written side by
  // side. The path of the list is what the tests load.
  return dir.write("atlas.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>plain.png</key><dict>
      <key>frame</key><string>{{0,0},{16,8}}</string>
      <key>rotated</key><false/>
      <key>offset</key><string>{0,0}</string>
      <key>sourceSize</key><string>{16,8}</string>
    </dict>
    <key>turned.png</key><dict>
      <key>frame</key><string>{{20,0},{16,8}}</string>
      <key>rotated</key><true/>
      <key>offset</key><string>{2,-1}</string>
      <key>sourceSize</key><string>{24,12}</string>
    </dict>
  </dict>
  <key>metadata</key><dict>
    <key>textureFileName</key><string>atlas.png</string>
    <key>size</key><string>{32,16}</string>
  </dict>
</dict></plist>
)");
}

class AtlasFrame : public RenderTest {
 protected:
  void TearDown() override {
    // The caches are singletons that outlive a test: frames left in them would be found by name in
    // the next one and upset its frame counts. They are emptied before the base class tears down,
    // while what it set up still stands.
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    RenderTest::TearDown();
  }
  testing_support::TempDir dir;
};

// Draws both frames at double size, one above the other, and probes the same four quadrants in
// each, so a wrong turn, flip or offset shows against the upright copy.
TEST_F(AtlasFrame, RotatedTrimmedFrameShowsUprightAtItsOffset) {
  const std::string plist = writeAtlas(dir);
  ASSERT_TRUE(engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(plist));
  engine::Scene* scene = runScene();
  // Exact texels: the probes sit next to quadrant edges.
  engine::SpriteFrameCache::getInstance()
      .getSpriteFrameByName("turned.png")
      ->getTexture()
      ->setAliasTexParameters();

  engine::Sprite* turned = engine::Sprite::createWithSpriteFrameName("turned.png");
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(turned->getContentSize(), engine::Size(24, 12)) << "content is the untrimmed size";
  turned->setAnchorPoint({0, 0});
  // Two pixels a texel: the 24x12 content covers x 40..88 and y 40..64.
  turned->setScale(2);
  turned->setPosition(40, 40);
  scene->addChild(turned);

  engine::Sprite* plain = engine::Sprite::createWithSpriteFrameName("plain.png");
  ASSERT_NE(plain, nullptr);
  plain->setAnchorPoint({0, 0});
  plain->setScale(2);
  // Puts the plain picture at x 52..84, y 80..96: the same columns as the trimmed one and 38
  // pixels higher, so its probes are the first four with 38 added to y.
  plain->setPosition(52, 80);
  scene->addChild(plain);

  const Pixels pixels = frame();
  // Trimmed picture inside the 24x12 content: x from (24-16)/2+2 = 6, y from (12-8)/2-1 = 1;
  // doubled and moved to (40,40) it covers x 52..84, y 42..58.
  struct Probe {
    int x, y;
    Color4B color;
  };
  // Screen y grows upwards. The trimmed picture's middle is at (68,50), so (60,54) is upper left
  // and RED. (46,52) lies inside the content but left of x 52, in the trimmed margin, and (88,50)
  // lies past the right edge at 84; both show background.
  const Probe probes[] = {{60, 54, RED},   {76, 54, GREEN}, {60, 46, BLUE}, {76, 46, WHITE},
                          {46, 52, BLACK}, {88, 50, BLACK}, {60, 92, RED},  {76, 92, GREEN},
                          {60, 84, BLUE},  {76, 84, WHITE}};
  for (const Probe& p : probes)
    EXPECT_TRUE(near(pixels.at(p.x, p.y), p.color))
        << "(" << p.x << "," << p.y << "): " << describe(pixels.at(p.x, p.y)) << " instead of "
        << describe(p.color);
  expectMatchesGolden("atlas_rotated_trimmed_frame");
}

TEST_F(AtlasFrame, FramesKeepTheirRectangleRotationOffsetAndSize) {
  const std::string plist = writeAtlas(dir);
  auto& cache = engine::SpriteFrameCache::getInstance();
  ASSERT_TRUE(cache.addSpriteFramesWithFile(plist));
  EXPECT_TRUE(cache.isSpriteFramesWithFileLoaded(plist));
  engine::SpriteFrame* turned = cache.getSpriteFrameByName("turned.png");
  ASSERT_NE(turned, nullptr);
  // The size stays as listed, upright; width and height are not swapped for the turned frame.
  EXPECT_EQ(turned->getRect(), engine::Rect(20, 0, 16, 8));
  EXPECT_TRUE(turned->isRotated());
  EXPECT_EQ(turned->getOffset(), engine::Vec2(2, -1));
  EXPECT_EQ(turned->getOriginalSize(), engine::Size(24, 12));
  EXPECT_EQ(turned->getTexture()->getPixelsWide(), 32);
  EXPECT_EQ(turned->getTexture(), cache.getSpriteFrameByName("plain.png")->getTexture())
      << "one texture for the whole atlas";
}

TEST_F(AtlasFrame, RemovingAListDropsOnlyItsFrames) {
  const std::string plist = writeAtlas(dir);
  auto& cache = engine::SpriteFrameCache::getInstance();
  engine::SpriteFrame* own =
      engine::SpriteFrame::create(engine::Texture2D::create(4, 4), engine::Rect(0, 0, 4, 4));
  // Added by name and by no list, so removing the list must leave it in place; the pointer
  // comparison further down relies on the cache still holding this frame.
  cache.addSpriteFrame(own, "own.png");
  ASSERT_TRUE(cache.addSpriteFramesWithFile(plist));
  EXPECT_EQ(cache.getSpriteFrameCount(), 3u);

  cache.removeSpriteFramesFromFile(plist);
  EXPECT_EQ(cache.getSpriteFrameByName("plain.png"), nullptr);
  EXPECT_EQ(cache.getSpriteFrameByName("turned.png"), nullptr);
  EXPECT_EQ(cache.getSpriteFrameByName("own.png"), own);
  EXPECT_FALSE(cache.isSpriteFramesWithFileLoaded(plist));
  // Removing again, or a list that does not exist, is harmless.
  cache.removeSpriteFramesFromFile(plist);
  cache.removeSpriteFramesFromFile(dir.file("never.plist"));
  EXPECT_EQ(cache.getSpriteFrameCount(), 1u);
}

TEST_F(AtlasFrame, FrameOutsideItsTextureIsSkippedAndTheRestLoads) {
  writeAtlas(dir);
  // Of the nine frames three load: inside.png, turned_out.png and nan_source.png. outside.png
  // would reach x 30 + 8 = 38 in a texture 32 wide, and turned_out.png fits only because it is
  // turned, since 20 rows exceed the 16 there are.
  const std::string plist = dir.write("bad.plist", R"(<plist><dict>
  <key>frames</key><dict>
    <key>inside.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string></dict>
    <key>outside.png</key><dict><key>frame</key><string>{{30,0},{8,8}}</string></dict>
    <key>turned_out.png</key><dict><key>frame</key><string>{{0,0},{8,20}}</string>
      <key>rotated</key><true/></dict>
    <key>empty.png</key><dict><key>frame</key><string>{{0,0},{0,8}}</string></dict>
    <key>nan_x.png</key><dict><key>frame</key><string>{{-nan,0},{8,8}}</string></dict>
    <key>nan_height.png</key><dict><key>frame</key><string>{{0,0},{8,+nan}}</string></dict>
    <key>infinite_y.png</key><dict><key>frame</key><string>{{0,-inf},{8,8}}</string></dict>
    <key>nan_offset.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string>
      <key>offset</key><string>{+nan,0}</string></dict>
    <key>nan_source.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string>
      <key>sourceSize</key><string>{-nan,+inf}</string></dict>
  </dict>
  <key>metadata</key><dict><key>textureFileName</key><string>atlas.png</string></dict>
</dict></plist>)");
  auto& cache = engine::SpriteFrameCache::getInstance();
  testing::internal::CaptureStderr();
  // True although six frames are dropped: a bad frame does not fail its list.
  EXPECT_TRUE(cache.addSpriteFramesWithFile(plist));
  const std::string diagnostics = testing::internal::GetCapturedStderr();
  engine::SpriteFrame* inside = cache.getSpriteFrameByName("inside.png");
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inside->getOriginalSize(), engine::Size(8, 8)) << "source size defaults to the frame";
  EXPECT_EQ(cache.getSpriteFrameByName("outside.png"), nullptr);
  EXPECT_NE(cache.getSpriteFrameByName("turned_out.png"), nullptr)
      << "turned, 8x20 occupies 20x8 of the 32x16 texture";
  EXPECT_EQ(cache.getSpriteFrameByName("empty.png"), nullptr);
  EXPECT_NE(diagnostics.find("outside.png"), std::string::npos) << diagnostics;
  // An ordered comparison with a NaN is false, so a bounds test written as x < 0 or x + width > 32
  // would let one through; such values need a test of their own. Each of these frames must also be
  // named in the diagnostics.
  for (const char* name : {"nan_x.png", "nan_height.png", "infinite_y.png", "nan_offset.png"}) {
    EXPECT_EQ(cache.getSpriteFrameByName(name), nullptr) << name;
    EXPECT_NE(diagnostics.find(name), std::string::npos) << name << ": " << diagnostics;
  }
  // Unlike a bad offset, a source size that is not finite does not cost the frame: it falls back
  // to the frame's own 8x8, as when the key is left out.
  engine::SpriteFrame* unsized = cache.getSpriteFrameByName("nan_source.png");
  ASSERT_NE(unsized, nullptr);
  EXPECT_EQ(unsized->getOriginalSize(), engine::Size(8, 8)) << "a size that is not finite";
}

TEST_F(AtlasFrame, MissingListOrTextureLoadsNothing) {
  auto& cache = engine::SpriteFrameCache::getInstance();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(cache.addSpriteFramesWithFile(dir.file("missing.plist")));
  const std::string plist = dir.write("lonely.plist", R"(<plist><dict><key>frames</key><dict>
    <key>a.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string></dict></dict>
    <key>metadata</key><dict><key>textureFileName</key><string>nowhere.png</string></dict>
    </dict></plist>)");
  // This list can be read, but its texture does not exist, so a.png must not be registered either.
  EXPECT_FALSE(cache.addSpriteFramesWithFile(plist));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(cache.getSpriteFrameCount(), 0u);
  EXPECT_EQ(engine::Sprite::createWithSpriteFrameName("a.png"), nullptr);
}

}  // namespace
