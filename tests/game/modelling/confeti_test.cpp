// Confetti: one stopped particle system per image, each drawing its own image, and play()
// restarting all of them together.
#include "modelling/confeti.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/texture_cache.h"
#include "game/modelling/widget_fixture.h"

namespace {

using widget_test::WidgetTest;

// A short burst: 0.25 s of emission, particles living 0.5 s.
const char* const kDescription = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>maxParticles</key><integer>40</integer>
  <key>duration</key><real>0.25</real>
  <key>emissionRate</key><real>80</real>
  <key>particleLifespan</key><real>0.5</real>
  <key>angle</key><real>90</real>
  <key>angleVariance</key><real>60</real>
  <key>speed</key><real>300</real>
  <key>gravityy</key><real>-400</real>
  <key>startParticleSize</key><real>16</real>
  <key>textureFileName</key><string>dot.png</string>
</dict></plist>)";

// Writes a description with its own texture, dot.png, and 21 images of another size and colour, so
// a test can tell whether a system draws its image or the description's texture.
class ConfetiTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    writeAsset("Shared/Confetti/Confetti.plist", kDescription);
    widget_test::writePng(dir, "Shared/Confetti/dot.png", 4, 4, {255, 255, 255, 255});
    // The colour channels stay within a byte for the whole range: n = 21 gives 252 and 3. No two
    // images share a colour.
    for (int n = 1; n <= 21; ++n) {
      images.push_back("Shared/Confetti/Confetti/cnft" + std::to_string(n) + ".png");
      widget_test::writePng(dir, images.back(), 8, 4,
                            {uint8_t(n * 12), uint8_t(255 - n * 12), 128, 255});
    }
  }
  std::vector<std::string> images;
};

// Systems, children and images must share one order, so index i is checked across all three.
TEST_F(ConfetiTest, OneStoppedSystemPerImageInOrder) {
  Confeti* confeti = Confeti::init("Shared/Confetti/Confetti.plist", images);
  ASSERT_NE(confeti, nullptr);
  stage->addChild(confeti);
  ASSERT_EQ(confeti->getSystems().size(), 21u);
  EXPECT_EQ(confeti->getChildrenCount(), 21u);
  for (size_t i = 0; i < 21; ++i) {
    SCOPED_TRACE(images[i]);
    engine::ParticleSystem* system = confeti->getSystems()[i].get();
    EXPECT_EQ(confeti->getChildren()[i], system);
    // Pointer equality with the cache entry, looked up by the image's path, shows which texture is
    // used without comparing pixels.
    EXPECT_EQ(system->getTexture(),
              engine::TextureCache::getInstance().getTextureForKey(images[i]));
    EXPECT_FLOAT_EQ(system->getDuration(), 0.25f);
    EXPECT_FALSE(system->isActive());
  }
  // Longer than one frame, so that a system left running would have had time to emit.
  frames(30);
  for (const auto& system : confeti->getSystems())
    EXPECT_EQ(system->getParticleCount(), 0u) << "nothing flies before play()";
}

// Covers a first burst, its natural end and a restart while old pieces are still flying. The
// restart must clear those pieces, not add to them.
TEST_F(ConfetiTest, PlayRestartsAllTwentyOneSystemsAtOnce) {
  Confeti* confeti = Confeti::init("Shared/Confetti/Confetti.plist", images);
  ASSERT_NE(confeti, nullptr);
  stage->addChild(confeti);

  confeti->play();
  for (const auto& system : confeti->getSystems())
    EXPECT_TRUE(system->isActive());
  frames(6);
  for (const auto& system : confeti->getSystems())
    EXPECT_GT(system->getParticleCount(), 0u);

  // After the burst every system has stopped by itself; play() fires all of them again,
  // with none of the old pieces left.
  frames(30);
  // These are preconditions, hence ASSERT. At 60 frames a second the 36 frames so far come to 0.6
  // s: emission stopped at 0.25 s, but pieces born near then live until about 0.75 s.
  for (const auto& system : confeti->getSystems())
    ASSERT_FALSE(system->isActive());
  frames(1);
  for (const auto& system : confeti->getSystems())
    ASSERT_GT(system->getParticleCount(), 0u) << "pieces of the first burst still in the air";
  confeti->play();
  for (const auto& system : confeti->getSystems()) {
    EXPECT_TRUE(system->isActive());
    // Zero straight after play(), before a frame has run, means that the pieces of the first burst
    // are gone.
    EXPECT_EQ(system->getParticleCount(), 0u);
  }
  // At 80 particles a second, a frame of 1/60 s is due about 1.3 particles, so one frame is enough
  // to see a system emit.
  frames(1);
  for (const auto& system : confeti->getSystems())
    EXPECT_GT(system->getParticleCount(), 0u);
}

// The result is an empty but usable node, not null, so callers can add it and call play() without
// a special case.
TEST_F(ConfetiTest, AnUnreadableDescriptionGivesNoSystems) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Confeti* confeti = Confeti::init("Shared/Confetti/none.plist", images);
  // Both streams are joined so that the count of lines holds whichever one the diagnostic goes to.
  const std::string out =
      testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  ASSERT_NE(confeti, nullptr);
  EXPECT_TRUE(confeti->getSystems().empty());
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "one diagnostic, not one per image";
  stage->addChild(confeti);
  confeti->play();
  frames(1);
  EXPECT_EQ(confeti->getChildrenCount(), 0u);
}

// A missing image does not drop its system, so systems and images still match by index.
TEST_F(ConfetiTest, AMissingImageKeepsTheDescriptionsOwnTexture) {
  Confeti* confeti =
      Confeti::init("Shared/Confetti/Confetti.plist", {images[0], "Shared/Confetti/none.png"});
  ASSERT_NE(confeti, nullptr);
  ASSERT_EQ(confeti->getSystems().size(), 2u);
  EXPECT_EQ(confeti->getSystems()[0]->getTexture(),
            engine::TextureCache::getInstance().getTextureForKey(images[0]));
  // Ruled out first, because two null pointers would make the comparison below pass.
  ASSERT_NE(confeti->getSystems()[1]->getTexture(), nullptr);
  EXPECT_EQ(confeti->getSystems()[1]->getTexture(),
            engine::TextureCache::getInstance().getTextureForKey("Shared/Confetti/dot.png"));
}

}  // namespace
