// Labels, a particle burst and a 3D model drawn offscreen through the GL renderer and compared
// with golden images; each also checks where the pixels landed against what the node claims
// (the label's box, the burst's bounds, the "Part" child's world position).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "engine/actions/animation3d.h"
#include "engine/core/layer_color.h"
#include "engine/io/plist_reader.h"
#include "engine/nodes/font.h"
#include "engine/nodes/label.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/sprite3d.h"
#include "node_test_support.h"
#include "support/render_fixture.h"
#include "support/skinned_model_fixture.h"
#include "support/temp_dir.h"

namespace {

using engine::Color4B;
using namespace render_testing;
using namespace testing_support;

const Color4B kBackground{30, 40, 60, 255};

// The smallest rectangle (in window points, y up) holding every pixel that differs from the
// background by more than a few levels.
struct Extent {
  int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
  size_t count = 0;
};
Extent litExtent(const Pixels& p, Color4B background = kBackground) {
  Extent e;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      if (near(p.at(x, y), background, 8)) continue;
      e.minX = std::min(e.minX, x);
      e.maxX = std::max(e.maxX, x);
      e.minY = std::min(e.minY, y);
      e.maxY = std::max(e.maxY, y);
      ++e.count;
    }
  return e;
}

class NodesRenderTest : public RenderTest {
 protected:
  engine::Scene* sceneWithBackground() {
    engine::Scene* scene = runScene();
    scene->addChild(engine::LayerColor::create(kBackground), -10);
    return scene;
  }
  void TearDown() override {
    engine::Font::purgeCache();
    engine::purgeModelCache();
    RenderTest::TearDown();
  }
};

struct LabelCase {
  const char* golden;
  const std::string* font;
  std::string text;
  float size;
};

TEST_F(NodesRenderTest, LabelsInLatinCyrillicAndCjk) {
  engine::Scene* scene = sceneWithBackground();
  for (const LabelCase& c : std::vector<LabelCase>{
           {"label_latin_cyrillic", &kLatinFont, "Hello,\nПривет!", 22},
           {"label_cjk_hangul", &kCjkFont, "日本語\n汉语 한국어", 22},
       }) {
    SCOPED_TRACE(c.golden);
    if (!std::filesystem::exists(*c.font)) {
      ADD_FAILURE() << "font " << *c.font << " is missing: install fonts-dejavu-core and "
                    << "fonts-noto-cjk";
      continue;
    }
    engine::Label* label = engine::Label::createWithTTF(c.text, *c.font, c.size, engine::Size(),
                                                        engine::TextHAlignment::CENTER);
    ASSERT_TRUE(label->isFontLoaded());
    label->setTextColor({255, 220, 120, 255});
    label->setPosition(64, 64);
    scene->addChild(label);
    const Pixels p = frame();
    expectMatchesGolden(c.golden);
    // The ink lies inside the label's box, and fills most of it.
    const engine::Rect box = label->getBoundingBox();
    const Extent e = litExtent(p);
    ASSERT_GT(e.count, 100u);
    EXPECT_GE(e.minX, std::floor(box.getMinX()) - 1);
    EXPECT_LE(e.maxX, std::ceil(box.getMaxX()) + 1);
    EXPECT_GE(e.minY, std::floor(box.getMinY()) - 1);
    EXPECT_LE(e.maxY, std::ceil(box.getMaxY()) + 1);
    EXPECT_GT(e.maxX - e.minX, box.size.width * 0.8f);
    EXPECT_GT(e.maxY - e.minY, box.size.height * 0.7f);
    label->removeFromParent();
  }
}

TEST_F(NodesRenderTest, ParticleBurstStaysInsideItsBounds) {
  engine::Scene* scene = sceneWithBackground();
  engine::ParticleConfig c;
  c.maxParticles = 60;
  c.duration = 0.3f;
  c.emissionRate = 200;
  c.life = 0.8f;
  c.angle = 90;
  c.angleVariance = 40;
  c.speed = 60;
  c.speedVariance = 10;
  c.gravity = {0, -40};
  c.positionVariance = {4, 2};
  c.startSize = 6;
  c.endSize = 2;
  c.startColor = {1, 0.4f, 0.8f, 1};
  c.endColor = {0.4f, 1, 0.4f, 1};
  c.blend = engine::BlendFunc::ALPHA_PREMULTIPLIED;
  engine::ParticleSystem* burst = engine::ParticleSystem::createWithConfig(c);
  burst->setRandomSeed(2024);
  burst->setTexture(quadrantTexture(4, {255, 255, 255, 255}, {255, 255, 255, 255},
                                    {255, 255, 255, 255}, {255, 255, 255, 255}));
  burst->setPosition(64, 30);
  scene->addChild(burst);
  size_t mostLit = 0;
  for (int f = 1; f <= 50; ++f) {
    const Pixels p = frame();
    const float t = std::min(f / 60.0f, c.life);
    // Particle centres can reach this far; a quad adds half its size (≤ 3, turned: ≤ 3√2).
    const float reach = (c.speed + c.speedVariance) * t;
    const float side = c.positionVariance.x + reach * std::sin(glm::radians(c.angleVariance));
    const float margin = 3 * std::sqrt(2.0f) + 1;
    const Extent e = litExtent(p);
    if (e.count == 0) continue;
    mostLit = std::max(mostLit, e.count);
    EXPECT_GE(e.minX, 64 - side - margin) << "frame " << f;
    EXPECT_LE(e.maxX, 64 + side + margin) << "frame " << f;
    EXPECT_LE(e.maxY, 30 + c.positionVariance.y + reach + margin) << "frame " << f;
    EXPECT_GE(e.minY, 30 - c.positionVariance.y - 0.5f * 40 * t * t - margin) << "frame " << f;
    if (f == 24) expectMatchesGolden("particle_burst");
  }
  EXPECT_GT(mostLit, 300u);
}

TEST_F(NodesRenderTest, ModelPartChildMovesWithTheClip) {
  TempDir dir;
  SkinnedChainModel m;
  m.boneLength = 40;
  m.radius = 8;
  m.rootMove = {-20, 0, 0};
  const std::vector<uint8_t> glb = m.glb();
  const std::string path = dir.write("hands.c3b", std::string(glb.begin(), glb.end()));

  engine::Scene* scene = sceneWithBackground();
  engine::Sprite3D* hands = engine::Sprite3D::create(path, "Part");
  ASSERT_NE(hands, nullptr);
  hands->setPosition(80, 20);
  hands->setRotation3D({0, 30, 0});
  scene->addChild(hands);
  // A 2D marker held by the "Part" node, drawn over the model.
  engine::LayerColor* marker = engine::LayerColor::create({255, 255, 255, 255}, 8, 8);
  marker->setPosition(-4, -4);
  hands->getChildByName("Part")->addChild(marker);
  auto check = [&](const char* golden, float clipTime) {
    const Pixels p = frame();
    expectMatchesGolden(golden);
    // The marker's white square sits where the clip puts the Part node.
    const engine::Vec2 part = hands->getChildByName("Part")->convertToWorldSpace({0, 0});
    const glm::vec3 model = m.expectedPartPosition(clipTime);
    const engine::Vec4 expected = hands->getNodeToWorldTransform() * engine::Vec4(model, 1.0f);
    EXPECT_NEAR(part.x, expected.x, 0.05f);
    EXPECT_NEAR(part.y, expected.y, 0.05f);
    int whiteCount = 0;
    float sx = 0, sy = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (near(p.at(x, y), {255, 255, 255, 255}, 2)) {
          ++whiteCount;
          sx += x + 0.5f;
          sy += y + 0.5f;
        }
    ASSERT_GT(whiteCount, 30);
    EXPECT_NEAR(sx / whiteCount, part.x, 1.0f);
    EXPECT_NEAR(sy / whiteCount, part.y, 1.0f);
    // The lit model itself: pixels of neither background nor marker.
    EXPECT_GT(litExtent(p).count, static_cast<size_t>(whiteCount) + 300);
  };
  check("sprite3d_clip_start", 0.0f);  // the rest pose is the clip's first key
  engine::Animate3D* animate = engine::Animate3D::create(engine::Animation3D::create(path));
  animate->setSpeed(2);
  hands->runAction(animate);
  frames(29);  // the 30th step, in the next frame, is the clip's end at speed 2
  check("sprite3d_clip_end", 1.0f);
}

}  // namespace
