// The baked hands as the game meets them: each file loads into the engine's Sprite3D, exposes
// its "Part" child, and its clip, played as an action at speed 2, moves the fingers, and moves
// the held piece where the movement carries it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/actions/animation3d.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/sprite3d.h"
#include "hands_test_support.h"
#include "support/engine_test.h"
#include "support/temp_dir.h"
#include "tools/bake/hands/gltf_writer.h"

namespace {

using engine::Animate3D;
using engine::Animation3D;
using engine::Sprite3D;

class HandsEngineTest : public testing_support::EngineTest {
 protected:
  void TearDown() override {
    engine::purgeModelCache();
    EngineTest::TearDown();
  }
  // Writes every file of the baked list; returns (entry, path) pairs.
  std::vector<std::pair<hands::CatalogEntry, std::string>> writeAll() {
    std::vector<std::pair<hands::CatalogEntry, std::string>> out;
    for (size_t i = 0; i < hands_test::catalog().size(); ++i) {
      const hands::HandsModel& m = hands_test::models()[i];
      for (const std::string& path : hands::outputPaths(m.name)) {
        const std::string bytes =
            hands::isTextModel(path) ? hands::writeGltfText(m) : hands::writeGlb(m);
        out.push_back({hands_test::catalog()[i], dir.write(path, bytes)});
      }
    }
    return out;
  }
  testing_support::TempDir dir;
};

engine::Vec3 translationOf(const engine::Mat4& m) {
  return engine::Vec3(m[3]);
}

TEST_F(HandsEngineTest, EveryFileLoadsWithItsPartChildAndItsClip) {
  for (const auto& [entry, path] : writeAll()) {
    Sprite3D* sprite = Sprite3D::create(path, "Part");
    ASSERT_NE(sprite, nullptr) << path;
    EXPECT_TRUE(sprite->hasModel()) << path;
    engine::Node* part = sprite->getChildByName("Part");
    ASSERT_NE(part, nullptr) << path;
    EXPECT_EQ(part, sprite->getAttachNode("Part")) << path;
    Animation3D* clip = Animation3D::create(path);
    ASSERT_NE(clip, nullptr) << path;
    EXPECT_NEAR(clip->getDuration(), entry.seconds, 1e-4) << path;
    // The game plays the whole clip at speed 2.
    Animate3D* animate = Animate3D::create(clip);
    animate->setSpeed(2);
    EXPECT_NEAR(animate->getDuration(), entry.seconds / 2, 1e-4) << path;
  }
}

TEST_F(HandsEngineTest, TheClipMovesTheFingersAndCarriesThePieceWhereItShould) {
  engine::Scene* scene = runScene();
  for (const auto& [entry, path] : writeAll()) {
    Sprite3D* sprite = Sprite3D::create(path, "Part");
    ASSERT_NE(sprite, nullptr) << path;
    scene->addChild(sprite);
    const int fingertip = sprite->findModelNode("R_Index3");
    ASSERT_GE(fingertip, 0) << path;
    auto* part = sprite->getAttachNode("Part");
    Animate3D* animate = Animate3D::create(Animation3D::create(path));
    animate->startWithTarget(sprite);

    float fingerTravel = 0, partTravel = 0;
    animate->update(0);
    const engine::Vec3 fingerStart = translationOf(sprite->getModelNodeTransform(fingertip));
    const engine::Vec3 partStart = translationOf(part->getModelTransform());
    for (int k = 1; k <= 20; ++k) {
      animate->update(k / 20.0f);
      fingerTravel = std::max(
          fingerTravel,
          glm::length(translationOf(sprite->getModelNodeTransform(fingertip)) - fingerStart));
      partTravel =
          std::max(partTravel, glm::length(translationOf(part->getModelTransform()) - partStart));
    }
    const hands::Demonstration& d = hands_test::demonstration(entry.name);
    if (d.visible) {
      EXPECT_GT(fingerTravel, 10) << path;
    }
    if (d.partMoves) {
      EXPECT_GT(partTravel, 10) << path;
    } else {
      EXPECT_LT(partTravel, 0.01f) << path;
    }
    sprite->removeFromParent();
  }
}

TEST_F(HandsEngineTest, PlainHandsPlayTheDefaultClipForItsWholeLength) {
  // Hands without a model: an empty sprite carrying a "Part" child, timed by hands_H1.c3b.
  std::string h1;
  for (const auto& [entry, path] : writeAll())
    if (path.ends_with("/Shared/GUI/hands_H1.c3b")) h1 = path;
  ASSERT_FALSE(h1.empty());
  engine::Scene* scene = runScene();
  Sprite3D* plain = Sprite3D::create();
  scene->addChild(plain);
  engine::RefPtr<Animate3D> animate(Animate3D::create(Animation3D::create(h1)));
  ASSERT_NE(animate.get(), nullptr);
  animate->setSpeed(2);
  plain->runAction(animate.get());
  // 2 s at speed 2: still running after 59 frames, done after 61.
  frames(59);
  EXPECT_FALSE(animate->isDone());
  frames(2);
  EXPECT_TRUE(animate->isDone());
}

}  // namespace
