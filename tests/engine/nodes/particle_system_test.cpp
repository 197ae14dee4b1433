// Particle systems: reading a description, the burst staying inside the box its settings
// allow, stop and reset, removal when finished, and the seeded random source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/core/ref_ptr.h"
#include "engine/io/plist_reader.h"
#include "engine/nodes/particle_system.h"
#include "engine/render/image.h"
#include "engine/render/texture_cache.h"
#include "node_test_support.h"
#include "support/engine_test.h"
#include "support/temp_dir.h"

namespace {

using engine::ParticleConfig;
using engine::ParticleSystem;

// Takes a particle system from its plist description to the particles it holds. The config tests
// parse kDescription or a small variant into a ParticleConfig, and the fixture's burst() hands a
// fresh copy to the systems under test. A system joins the running scene and is then driven by
// frames(), at 60 frames to the second, so expected counts and positions follow from the numbers
// in the description. Changing one of them shifts limits written by hand further down, such as
// frame counts and the size range 8 to 16.
const char* const kDescription = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>maxParticles</key><integer>200</integer>
  <key>duration</key><real>0.5</real>
  <key>particleLifespan</key><real>1.0</real>
  <key>particleLifespanVariance</key><real>0.25</real>
  <key>angle</key><real>90</real>
  <key>angleVariance</key><real>30</real>
  <key>speed</key><real>100</real>
  <key>speedVariance</key><real>20</real>
  <key>gravityx</key><real>0</real>
  <key>gravityy</key><real>-50</real>
  <key>sourcePositionVariancex</key><real>10</real>
  <key>sourcePositionVariancey</key><real>5</real>
  <key>startParticleSize</key><real>12</real>
  <key>startParticleSizeVariance</key><real>4</real>
  <key>finishParticleSize</key><real>-1</real>
  <key>rotationStart</key><real>0</real>
  <key>rotationEnd</key><real>360</real>
  <key>rotationEndVariance</key><real>90</real>
  <key>startColorRed</key><real>1</real>
  <key>startColorGreen</key><real>0.5</real>
  <key>startColorBlue</key><real>0.25</real>
  <key>startColorAlpha</key><real>1</real>
  <key>startColorVarianceRed</key><real>0.1</real>
  <key>finishColorAlpha</key><real>0</real>
  <key>blendFuncSource</key><integer>770</integer>
  <key>blendFuncDestination</key><integer>1</integer>
  <key>textureFileName</key><string>confetti.png</string>
  <key>emitterType</key><integer>0</integer>
</dict></plist>)";

TEST(ParticleConfigTest, ReadsTheEmitterKeys) {
  ParticleConfig c;
  ASSERT_TRUE(c.read(engine::PlistReader::readString(kDescription), "test"));
  EXPECT_EQ(c.maxParticles, 200);
  EXPECT_FLOAT_EQ(c.duration, 0.5f);
  EXPECT_FLOAT_EQ(c.emissionRate, 200.0f);  // derived: maxParticles / particleLifespan
  EXPECT_FLOAT_EQ(c.lifeVariance, 0.25f);
  EXPECT_FLOAT_EQ(c.angleVariance, 30);
  EXPECT_FLOAT_EQ(c.speedVariance, 20);
  EXPECT_EQ(c.gravity, engine::Vec2(0, -50));
  EXPECT_EQ(c.positionVariance, engine::Vec2(10, 5));
  EXPECT_FLOAT_EQ(c.startSizeVariance, 4);
  EXPECT_FLOAT_EQ(c.endSize, -1);
  EXPECT_FLOAT_EQ(c.endSpin, 360);
  EXPECT_FLOAT_EQ(c.endSpinVariance, 90);
  EXPECT_FLOAT_EQ(c.startColor.g, 0.5f);
  EXPECT_FLOAT_EQ(c.startColorVariance.r, 0.1f);
  EXPECT_FLOAT_EQ(c.endColor.a, 0);
  EXPECT_FLOAT_EQ(c.endColor.r, 1);  // missing keys keep their defaults
  EXPECT_EQ(c.blend, engine::BlendFunc::ADDITIVE);
  EXPECT_EQ(c.textureFileName, "confetti.png");
  // An explicit rate wins over the derived one.
  ParticleConfig explicitRate;
  explicitRate.read(
      engine::PlistReader::readString("<plist><dict><key>maxParticles</key><integer>50</integer>"
                                      "<key>emissionRate</key><real>7.5</real></dict></plist>"),
      "test");
  EXPECT_FLOAT_EQ(explicitRate.emissionRate, 7.5f);
}

// A description with one value beyond what a burst can use: the count is clamped (so nothing
// reserves gigabytes) and a number that is not finite keeps the default, with one line each.
TEST(ParticleConfigTest, BoundsEveryCountAndSizeWithOneDiagnostic) {
  struct Case {
    const char* xml;  // the keys inside <dict>
    int maxParticles;
    float emissionRate;
    float startSize;
    float endSize;
    float life;
  };
  // With no key set the values are 100, 100, 8, -1 and 1. The rate is derived after the clamps:
  // 2000000000 particles become 10000, and over a life of 1 s that gives a rate of 10000; a life
  // of 1e30 becomes 1e6, and 100 over 1e6 gives 1e-4. A rate given directly stops at 100000, a
  // start size at 4096. A hugely negative end size falls back to -1.
  const Case cases[] = {
      {"<key>maxParticles</key><integer>2000000000</integer>", 10000, 10000, 8, -1, 1},
      {"<key>maxParticles</key><integer>-5</integer>", 0, 0, 8, -1, 1},
      {"<key>emissionRate</key><real>1e30</real>", 100, 100000, 8, -1, 1},
      {"<key>startParticleSize</key><real>1e9</real>", 100, 100, 4096, -1, 1},
      {"<key>finishParticleSize</key><real>-1e9</real>", 100, 100, 8, -1, 1},
      {"<key>startParticleSize</key><real>nan</real>", 100, 100, 8, -1, 1},
      {"<key>particleLifespan</key><real>inf</real>", 100, 100, 8, -1, 1},
      {"<key>particleLifespan</key><real>1e30</real>", 100, 1e-4f, 8, -1, 1e6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    ParticleConfig config;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(config.read(
        engine::PlistReader::readString(std::string("<plist><dict>") + c.xml + "</dict></plist>"),
        "big.plist"));
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(config.maxParticles, c.maxParticles);
    EXPECT_FLOAT_EQ(config.emissionRate, c.emissionRate);
    EXPECT_FLOAT_EQ(config.startSize, c.startSize);
    EXPECT_FLOAT_EQ(config.endSize, c.endSize);
    EXPECT_FLOAT_EQ(config.life, c.life);
    // One newline means one diagnostic: a rate that follows from a clamped count or life must not
    // add a second line.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("big.plist"), std::string::npos) << out;
  }
}

class ParticleSystemTest : public testing_support::EngineTest {
 protected:
  // Parses the description anew and returns the config by value, so a test may alter its copy, as
  // the endless burst does with the duration.
  ParticleConfig burst() {
    ParticleConfig c;
    c.read(engine::PlistReader::readString(kDescription), "test");
    return c;
  }
};

TEST_F(ParticleSystemTest, EveryParticleStaysInsideTheBoxOfItsSettings) {
  engine::Scene* scene = runScene();
  ParticleSystem* system = ParticleSystem::createWithConfig(burst());
  system->setRandomSeed(7);
  scene->addChild(system);
  const ParticleConfig& c = system->getConfig();
  const float maxSpeed = c.speed + c.speedVariance;
  // Directions lie within 30° of straight up, so the sideways part of the speed is at most sin 30°
  // times the top speed: 0.5 × 120 = 60.
  const float sideSpeed = maxSpeed * std::sin(glm::radians(c.angleVariance));
  size_t peak = 0;
  float highest = 0, widest = 0;
  double t = 0;
  // 0.5 s of emission plus the longest life: 1.25 s.
  for (int frame = 0; frame < 110; ++frame) {
    frames(1);
    t += 1.0 / 60.0;
    // No particle can be older than the time run so far, nor than the longest life, 1 + 0.25 s.
    // Using that upper limit keeps the box valid without knowing when a particle was born.
    const float age = static_cast<float>(std::min(t, 1.25));
    const float maxX = c.positionVariance.x + sideSpeed * age;
    // Gravity is left out because it pulls downwards and can only lower a particle; the limit
    // grows to 5 + 120 × 1.25 = 155.
    const float maxY = c.positionVariance.y + maxSpeed * age;
    // The lowest point assumes a particle that falls with no upward speed at all: -5 - 0.5 × 50 ×
    // 1.25² is about -44. The 50 repeats gravityy from the description, so the two must change
    // together.
    const float minY = -c.positionVariance.y - 0.5f * 50.0f * age * age;
    for (const ParticleSystem::Particle& p : system->getParticles()) {
      ASSERT_LE(std::abs(p.position.x), maxX + 1e-3f) << "frame " << frame;
      ASSERT_LE(p.position.y, maxY + 1e-3f) << "frame " << frame;
      ASSERT_GE(p.position.y, minY - 1e-3f) << "frame " << frame;
      // The start size is 12 give or take 4. The end size of -1 is a marker and not a target to
      // shrink towards, so 8 to 16 holds for the whole life.
      ASSERT_GE(p.size, 8 - 1e-3f);
      ASSERT_LE(p.size, 16 + 1e-3f);
      ASSERT_GE(p.color.r, 0.9f - 1e-3f);
      highest = std::max(highest, p.position.y);
      widest = std::max(widest, std::abs(p.position.x));
    }
    // Emission at 200 per second for 0.5 s gives about 100 particles, and none can die before 0.75
    // s, so they are alive together once emission ends. Hence a peak above 80 is expected below.
    peak = std::max(peak, system->getParticleCount());
  }
  // The box is not empty talk: the burst fills much of it.
  EXPECT_GT(peak, 80u);
  EXPECT_GT(highest, 80.0f);
  EXPECT_GT(widest, 30.0f);
  // 110 frames are about 1.83 s, past the 1.75 s at which the last particle can die, so the system
  // must be both stopped and empty.
  EXPECT_FALSE(system->isActive());
  EXPECT_EQ(system->getParticleCount(), 0u);
}

// Two systems with the same settings run side by side and differ only in the removal flag, so the
// one that stays shows that finishing alone does not detach a system.
TEST_F(ParticleSystemTest, StopsAfterItsDurationAndRemovesItselfWhenAsked) {
  engine::Scene* scene = runScene();
  ParticleSystem* kept = ParticleSystem::createWithConfig(burst());
  ParticleSystem* removed = ParticleSystem::createWithConfig(burst());
  removed->setAutoRemoveOnFinish(true);
  scene->addChild(kept);
  scene->addChild(removed);
  frames(29);
  EXPECT_TRUE(kept->isActive());
  frames(2);  // past 0.5 s
  EXPECT_FALSE(kept->isActive());
  const size_t afterStop = kept->getParticleCount();
  frames(1);
  EXPECT_LE(kept->getParticleCount(), afterStop);
  frames(75);  // the last ones were born at 0.5 s and live at most 1.25 s
  EXPECT_EQ(kept->getParticleCount(), 0u);
  EXPECT_EQ(kept->getParent(), scene);
  EXPECT_EQ(scene->getChildrenCount(), 1u);  // the other one removed itself
}

TEST_F(ParticleSystemTest, StopAndResetStartAFreshBurst) {
  engine::Scene* scene = runScene();
  ParticleConfig c = burst();
  c.duration = -1;  // endless until stopped
  ParticleSystem* system = ParticleSystem::createWithConfig(c);
  scene->addChild(system);
  frames(20);
  ASSERT_GT(system->getParticleCount(), 0u);
  system->stopSystem();
  size_t last = system->getParticleCount();
  // The oldest particle is about 0.5 s old when these ten frames end, below the shortest life of
  // 0.75 s, so what this loop can catch is a birth after the stop.
  for (int i = 0; i < 10; ++i) {
    frames(1);
    EXPECT_LE(system->getParticleCount(), last);
    last = system->getParticleCount();
  }
  // Resetting restarts emission and also drops the particles still alive, so the count is 0 before
  // the next frame runs.
  system->resetSystem();
  EXPECT_TRUE(system->isActive());
  EXPECT_EQ(system->getParticleCount(), 0u);
  frames(10);
  // Ten frames are 0.167 s, or about 33 births, with none old enough to die.
  EXPECT_GT(system->getParticleCount(), 20u);
}

TEST_F(ParticleSystemTest, TheSeedDecidesTheParticles) {
  engine::Scene* scene = runScene();
  auto make = [&](uint32_t seed) {
    ParticleSystem* s = ParticleSystem::createWithConfig(burst());
    s->setRandomSeed(seed);
    scene->addChild(s);
    return s;
  };
  ParticleSystem* a = make(42);
  ParticleSystem* b = make(42);
  ParticleSystem* other = make(43);
  frames(20);
  ASSERT_EQ(a->getParticleCount(), b->getParticleCount());
  ASSERT_GT(a->getParticleCount(), 0u);
  for (size_t i = 0; i < a->getParticleCount(); ++i)
    EXPECT_EQ(a->getParticles()[i].position, b->getParticles()[i].position);
  EXPECT_NE(a->getParticles()[0].position, other->getParticles()[0].position);
  // Unseeded systems differ from each other too (confetti of many images must not overlap).
  ParticleSystem* u1 = ParticleSystem::createWithConfig(burst());
  ParticleSystem* u2 = ParticleSystem::createWithConfig(burst());
  scene->addChild(u1);
  scene->addChild(u2);
  frames(5);
  EXPECT_NE(u1->getParticles()[0].position, u2->getParticles()[0].position);
}

TEST_F(ParticleSystemTest, LoadsTheTextureNamedBesideTheDescription) {
  engine::Scene* scene = runScene();
  testing_support::TempDir dir;
  auto image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
  // A 6 by 4 image at 4 bytes per pixel, so 96 bytes. The unequal sides let the width of 6 below
  // identify this image.
  ASSERT_TRUE(image->initWithRawData(std::vector<uint8_t>(6 * 4 * 4, 255), 6, 4,
                                     engine::PixelFormat::RGBA8888, false));
  ASSERT_TRUE(image->saveToFile(dir.file("confetti.png")));
  const std::string plist = dir.write("confetti.plist", kDescription);
  ParticleSystem* system = ParticleSystem::create(plist);
  ASSERT_NE(system, nullptr);
  ASSERT_NE(system->getTexture(), nullptr);
  EXPECT_EQ(system->getTexture()->getPixelsWide(), 6);
  EXPECT_EQ(system->getConfig().maxParticles, 200);
  // Without its texture the system still runs; it just has nothing to draw with.
  std::filesystem::remove(dir.file("confetti.png"));
  // The file is gone, but a cached texture could still satisfy the second load, so the cache has
  // to be emptied as well.
  engine::TextureCache::getInstance().removeAllTextures();
  ::testing::internal::CaptureStderr();
  ParticleSystem* bare = ParticleSystem::create(plist);
  ::testing::internal::GetCapturedStderr();
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->getTexture(), nullptr);
  testing_support::RecordingRenderer renderer;
  scene->addChild(bare);
  frames(5);
  bare->visit(renderer, engine::Mat4(1.0f), false);
  EXPECT_GT(bare->getParticleCount(), 0u);
  EXPECT_EQ(renderer.quadCount(), 0u);
}

TEST_F(ParticleSystemTest, DescriptionsThatCannotBeReadGiveNullAndOneLine) {
  testing_support::TempDir dir;
  struct Case {
    const char* name;
    std::string file;
  };
  // This file exists and is a plist, but its root is an array, so the refusal has to come from its
  // shape.
  const std::string notDict = dir.write("array.plist", "<plist><array/></plist>");
  for (const Case& c :
       std::vector<Case>{{"missing", dir.file("none.plist")}, {"not a dictionary", notDict}}) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ParticleSystem::create(c.file), nullptr) << c.name;
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.name << ": " << out;
    EXPECT_NE(out.find("ParticleSystem"), std::string::npos) << c.name << ": " << out;
  }
}

}  // namespace
