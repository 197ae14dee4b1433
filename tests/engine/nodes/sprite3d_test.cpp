// 3D sprites without a GPU: reading both model forms, clip sampling, the clip as an action at a
// speed, the "Part" child following the animation, CPU skinning, and models that cannot load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/actions/action_manager.h"
#include "engine/actions/animation3d.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/sprite3d.h"
#include "node_test_support.h"
#include "support/engine_test.h"
#include "support/skinned_model_fixture.h"
#include "support/temp_dir.h"

namespace {

using engine::Animate3D;
using engine::Animation3D;
using engine::AnimationChannel;
using engine::Sprite3D;
using engine::Vec3;
using engine::Vec4;
using testing_support::SkinnedChainModel;

// Follows 3D sprites from model file to posed vertices with no GPU. A SkinnedChainModel supplies
// the same small chain as JSON text or as a binary file, the fixture writes it to a temporary
// folder, and Sprite3D and Animation3D load it by path. An Animate3D then moves the bones, and the
// result is read back through the world position of the "Part" child or from the meshes a
// RecordingRenderer collects. Expected tip positions come from the model fixture, not from the
// engine. The reader tests at the end skip files and hand bytes to parseModel().
constexpr float kEps = 1e-3f;

class Sprite3DTest : public testing_support::EngineTest {
 protected:
  // The model cache is emptied before the base teardown, so a model loaded by one test cannot be
  // served to the next.
  void TearDown() override {
    engine::purgeModelCache();
    EngineTest::TearDown();
  }
  // Writes the fixture in both forms and returns the paths.
  std::string writeText(const SkinnedChainModel& m, const std::string& name = "hands.c3t") {
    return dir.write(name, m.json());
  }
  std::string writeBinary(const SkinnedChainModel& m, const std::string& name = "hands.c3b") {
    const std::vector<uint8_t> bytes = m.glb();
    return dir.write(name, std::string(bytes.begin(), bytes.end()));
  }
  testing_support::TempDir dir;
};

// Translation and scale leave w at 0; rotation is a quaternion in x, y, z, w order. Linear and
// step channels hold one value per time, while a cubic one holds three (in-tangent, value,
// out-tangent), so its list is three times as long.
AnimationChannel channel(AnimationChannel::Path path, AnimationChannel::Interpolation mode,
                         std::vector<float> times, std::vector<Vec4> values) {
  AnimationChannel c;
  c.path = path;
  c.interpolation = mode;
  c.times = std::move(times);
  c.values = std::move(values);
  return c;
}

TEST(Animation3DSampleTest, InterpolatesEachKindOfChannel) {
  using Path = AnimationChannel::Path;
  using Mode = AnimationChannel::Interpolation;
  const AnimationChannel linear =
      channel(Path::Translation, Mode::Linear, {1, 3}, {{0, 0, 0, 0}, {10, -4, 2, 0}});
  const AnimationChannel step =
      channel(Path::Scale, Mode::Step, {0, 1, 2}, {{1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}});
  const float s45 = std::sin(glm::radians(45.0f));
  // Half way is a turn of 90° about z, whose quaternion is (0, 0, sin 45°, cos 45°); hence s45 in
  // both last places of the expected value.
  const AnimationChannel turn = channel(Path::Rotation, Mode::Linear, {0, 1},
                                        {{0, 0, 0, 1}, {0, 0, 1, 0}});  // 0 to 180° about z
  // Hermite from 0 to 1 over 2 s with zero tangents: the smoothstep 3s² - 2s³.
  const AnimationChannel cubic =
      channel(Path::Translation, Mode::CubicSpline, {0, 2},
              {{9, 9, 9, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 0}, {9, 9, 9, 0}});
  struct Case {
    const char* name;
    const AnimationChannel* c;
    float time;
    Vec4 expected;
  };
  // Times outside the keys hold the nearest end value. For the cubic, time 0.5 of 2 gives s = 0.25
  // and 3 × 0.0625 - 2 × 0.015625 = 0.15625. Its 9s are the outermost tangents, which border no
  // segment and must not show up in the result.
  for (const Case& k : std::vector<Case>{
           {"before the first key", &linear, 0, {0, 0, 0, 0}},
           {"linear middle", &linear, 2, {5, -2, 1, 0}},
           {"after the last key", &linear, 9, {10, -4, 2, 0}},
           {"step holds", &step, 1.99f, {2, 2, 2, 0}},
           {"step on a key", &step, 2, {3, 3, 3, 0}},
           {"slerp half way", &turn, 0.5f, {0, 0, s45, s45}},
           {"cubic quarter", &cubic, 0.5f, {0.15625f, 0.15625f, 0.15625f, 0}},
           {"cubic half", &cubic, 1, {0.5f, 0.5f, 0.5f, 0}},
       }) {
    const Vec4 v = Animation3D::sample(*k.c, k.time);
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(v[i], k.expected[i], kEps) << k.name << " component " << i;
  }
}

TEST_F(Sprite3DTest, ReadsTheTextAndTheBinaryFormAlike) {
  SkinnedChainModel m;
  for (const std::string& path : {writeText(m), writeBinary(m)}) {
    Sprite3D* sprite = Sprite3D::create(path, "Part");
    ASSERT_NE(sprite, nullptr) << path;
    const engine::ModelData* model = sprite->getModel();
    EXPECT_EQ(model->nodes.size(), 4u) << path;
    ASSERT_EQ(model->skins.size(), 1u);
    EXPECT_EQ(model->skins[0].joints.size(), 2u);
    EXPECT_EQ(model->channels.size(), 2u);
    EXPECT_FLOAT_EQ(model->clipDuration, 1.0f);
    ASSERT_EQ(model->meshes.size(), 1u);
    EXPECT_EQ(model->meshes[0].primitives[0].positions.size(), 12u);  // 3 rings of 4
    EXPECT_EQ(sprite->getModelPath(), path);
    // The model's "Part" node is a child of the same name, at the tip of the chain.
    engine::Node* part = sprite->getChildByName("Part");
    ASSERT_NE(part, nullptr);
    const engine::Vec2 tip = part->convertToWorldSpace({0, 0});
    EXPECT_NEAR(tip.x, 0, kEps);
    EXPECT_NEAR(tip.y, 100, kEps);
    // Without the name at creation nothing is attached until it is asked for.
    Sprite3D* bare = Sprite3D::create(path);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getChildByName("Part"), nullptr);
    // Asking for the attach node creates the child; asking again must return that same node and
    // not a second one with the name.
    EXPECT_EQ(bare->getAttachNode("Part")->getName(), "Part");
    EXPECT_EQ(bare->getChildByName("Part"), bare->getAttachNode("Part"));
    // An unknown node name does not fail the load: the sprite is still created, just without that
    // child.
    EXPECT_EQ(Sprite3D::create(path, "Elbow")->getChildByName("Elbow"), nullptr)
        << "no such model node";
  }
}

TEST_F(Sprite3DTest, PartFollowsTheClipPlayedAtSpeedTwo) {
  engine::Scene* scene = runScene();
  SkinnedChainModel m;
  Sprite3D* hands = Sprite3D::create(writeBinary(m), "Part");
  ASSERT_NE(hands, nullptr);
  hands->setPosition(400, 300);
  hands->setScale(2);
  scene->addChild(hands);
  // A 2D node held by the hands, the way a lesson attaches a clay piece.
  engine::Node* piece = engine::Node::create();
  piece->setPosition(5, 0);
  hands->getChildByName("Part")->addChild(piece);

  // The clip is read from a text copy while the sprite came from the binary form, so its channels
  // must find their nodes in a model loaded separately.
  Animate3D* animate = Animate3D::create(Animation3D::create(writeText(m, "clip.c3t")));
  ASSERT_NE(animate, nullptr);
  animate->setSpeed(2);
  EXPECT_DOUBLE_EQ(animate->getDuration(), 0.5);
  hands->runAction(animate);

  auto expectAt = [&](float clipTime) {
    const glm::vec3 p = m.expectedPartPosition(clipTime);
    const engine::Vec2 world = hands->getChildByName("Part")->convertToWorldSpace({0, 0});
    EXPECT_NEAR(world.x, 400 + 2 * p.x, 1e-2f) << "clip time " << clipTime;
    EXPECT_NEAR(world.y, 300 + 2 * p.y, 1e-2f) << "clip time " << clipTime;
  };
  frames(15);  // 0.25 s of the action = half the clip
  expectAt(0.5f);
  // The piece turns with the bone it hangs from: (5, 0) rotated by 45° counter-clockwise, ×2.
  const engine::Vec2 pieceWorld = piece->convertToWorldSpace({0, 0});
  const engine::Vec2 partWorld = hands->getChildByName("Part")->convertToWorldSpace({0, 0});
  // 5 units times the scale of 2 is 10 in world space, and 10 × cos 45° is about 7.07 on both
  // axes. Subtracting the Part's own position takes its movement out.
  EXPECT_NEAR(pieceWorld.x - partWorld.x, 10 * std::cos(glm::radians(45.0f)), 1e-2f);
  EXPECT_NEAR(pieceWorld.y - partWorld.y, 10 * std::sin(glm::radians(45.0f)), 1e-2f);
  // These 15 frames complete the 0.5 s of the action. It is removed when done, yet the pose must
  // stay at the end of the clip.
  frames(15);
  expectAt(1.0f);
  EXPECT_EQ(hands->getNumberOfRunningActions(), 0u);
}

TEST_F(Sprite3DTest, SkinsTheMeshWithTheBones) {
  SkinnedChainModel m;
  Sprite3D* sprite = Sprite3D::create(writeText(m));
  ASSERT_NE(sprite, nullptr);
  Animate3D* animate = Animate3D::create(Animation3D::create(writeText(m, "clip.c3t")));
  // Driving the action by hand bypasses the scene and its frames. The target has to be set before
  // update(), which takes progress from 0 to 1, so 1 poses the bones at the end of the clip.
  animate->startWithTarget(sprite);
  animate->update(1.0f);
  testing_support::RecordingRenderer renderer;
  sprite->visit(renderer, engine::Mat4(1.0f), false);
  ASSERT_EQ(renderer.meshes.size(), 1u);
  const auto& mesh = renderer.meshes[0];
  EXPECT_TRUE(mesh.command.depthTest);
  // Three rings of four vertices make two bands of four quads, with two triangles to a quad: 2 × 4
  // × 6 = 48 indices.
  EXPECT_EQ(mesh.command.indexCount, 2u * 4 * 6);
  // The top ring hangs from Bone1, which now points left: its centre is the Part position.
  Vec3 centre{0, 0, 0};
  // Vertices are a flat run of floats, six to a vertex with the position first. Vertices 8 to 11
  // are the third ring, and averaging them cancels the radius and leaves the centre.
  for (int v = 8; v < 12; ++v)
    centre += Vec3(mesh.vertices[v * 6], mesh.vertices[v * 6 + 1], mesh.vertices[v * 6 + 2]);
  centre /= 4.0f;
  const glm::vec3 tip = m.expectedPartPosition(1.0f);
  EXPECT_NEAR(centre.x, tip.x, 1e-3f);
  EXPECT_NEAR(centre.y, tip.y, 1e-3f);
  // The bottom ring moved with the root only.
  EXPECT_NEAR(mesh.vertices[0], m.radius + m.rootMove.x, 1e-3f);
  EXPECT_NEAR(mesh.vertices[1], 0, 1e-3f);
}

TEST_F(Sprite3DTest, EmptySpriteCarriesChildrenAndPlaysAClipOfAnotherFile) {
  engine::Scene* scene = runScene();
  Sprite3D* hands = Sprite3D::create();
  ASSERT_NE(hands, nullptr);
  engine::Node* part = engine::Node::create();
  hands->addChild(part, 1, "Part");
  scene->addChild(hands);
  // The sprite has no model, so the clip has no bones to move. The action must still run its full
  // length: 1 s at speed 2 is 30 frames, so it is running after 29 and gone after one more.
  Animate3D* animate = Animate3D::create(Animation3D::create(writeBinary(SkinnedChainModel{})));
  animate->setSpeed(2);
  hands->runAction(animate);
  frames(29);
  EXPECT_EQ(hands->getNumberOfRunningActions(), 1u);
  frames(1);
  EXPECT_EQ(hands->getNumberOfRunningActions(), 0u);
  testing_support::RecordingRenderer renderer;
  hands->visit(renderer, engine::Mat4(1.0f), false);
  EXPECT_TRUE(renderer.meshes.empty());
  EXPECT_EQ(hands->getChildByName("Part"), part);
  EXPECT_EQ(Animate3D::create(nullptr), nullptr);
}

TEST_F(Sprite3DTest, CloneKeepsTheSpeed) {
  Animate3D* animate = Animate3D::create(Animation3D::create(writeText(SkinnedChainModel{})));
  animate->setSpeed(4);
  animate->setSpeed(0);  // ignored
  Animate3D* copy = animate->clone();
  EXPECT_FLOAT_EQ(copy->getSpeed(), 4);
  // The duration is the clip's 1 s divided by the speed of 4. The clip itself is shared by both
  // actions, not copied.
  EXPECT_DOUBLE_EQ(copy->getDuration(), 0.25);
  EXPECT_EQ(copy->getAnimation(), animate->getAnimation());
}

TEST_F(Sprite3DTest, ModelsThatCannotLoadGiveNullAndOneLine) {
  const std::vector<uint8_t> glb = SkinnedChainModel{}.glb();
  const std::string truncated(glb.begin(), glb.begin() + glb.size() / 2);
  struct Case {
    const char* name;
    std::string path;
  };
  for (const Case& c : std::vector<Case>{
           {"missing", dir.file("none.c3b")},
           {"empty", dir.write("empty.c3b", "")},
           {"garbage", dir.write("garbage.c3b", "\x01\x02 not a model at all")},
           {"truncated GLB", dir.write("cut.c3b", truncated)},
           {"JSON that is not glTF", dir.write("other.c3t", "{\"hello\": [1, 2]}")},
           {"broken JSON", dir.write("broken.c3t", "{\"asset\": {\"version\": \"2.0\"")},
       }) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Sprite3D::create(c.path), nullptr) << c.name;
    EXPECT_EQ(Animation3D::create(c.path), nullptr) << c.name;
    const std::string out = ::testing::internal::GetCapturedStderr();
    // Two lines, one for each of the two calls: the second attempt on the same path must report
    // again and not fail silently.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << c.name << ": " << out;
    EXPECT_NE(out.find(c.path), std::string::npos) << c.name << ": " << out;
  }
}

// One triangle whose indices and joints are floats (glTF allows it for neither, but a file may
// say so): each buffer is given as base64 of little-endian floats.
std::string triangleModel(const std::string& indices, const std::string& joints) {
  // The prefix opens a JSON quote that the text after the payload closes. Accessors 0 to 3 are
  // positions, indices, joints and weights, declared as floats (5126). Payloads must match the
  // fixed byte lengths: 12 bytes of indices are 16 base64 characters, 48 bytes of joints are 64.
  const std::string uri = "\"data:application/octet-stream;base64,";
  return R"({"asset":{"version":"2.0"},"nodes":[{"mesh":0}],
    "meshes":[{"primitives":[{"attributes":{"POSITION":0,"JOINTS_0":2,"WEIGHTS_0":3},"indices":1}]}],
    "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"},
                 {"bufferView":1,"componentType":5126,"count":3,"type":"SCALAR"},
                 {"bufferView":2,"componentType":5126,"count":3,"type":"VEC4"},
                 {"bufferView":3,"componentType":5126,"count":3,"type":"VEC4"}],
    "bufferViews":[{"buffer":0,"byteLength":36},{"buffer":1,"byteLength":12},
                   {"buffer":2,"byteLength":48},{"buffer":3,"byteLength":48}],
    "buffers":[{"byteLength":36,"uri":)" +
         uri + R"(AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"},
               {"byteLength":12,"uri":)" +
         uri + indices + R"("},{"byteLength":48,"uri":)" + uri + joints +
         R"("},{"byteLength":48,"uri":)" + uri +
         R"(AACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAAAAAAAAAAAAIA/AAAAAAAAAAAAAAAA"}]})";
}

// Vertex joints 0, 1 and 2 (floats), and the same twelve floats all NaN.
const char* const kGoodJoints = "AAAAAAAAAAAAAAAAAAAAAAAAgD8AAAAAAAAAAAAAAAAAAABAAAAAAAAAAAAAAAAA";
const char* const kNanJoints = "AADAfwAAwH8AAMB/AADAfwAAwH8AAMB/AADAfwAAwH8AAMB/AADAfwAAwH8AAMB/";

TEST(ModelReaderTest, RefusesIndicesThatNameNoVertex) {
  struct Case {
    const char* name;
    const char* indices;  // three floats
  };
  // Three vertices make 0 to 2 the valid range. NaN needs its own case: ordered comparisons with
  // it are false, so a test for below zero or past the end lets it through, and converting it to
  // an integer is undefined in C++.
  for (const Case& c : std::vector<Case>{{"negative", "AACAvwAAAAAAAIA/"},         // -1 0 1
                                         {"NaN", "AADAfwAAAAAAAIA/"},              // NaN 0 1
                                         {"past the end", "AABAQAAAAAAAAIA/"}}) {  // 3 0 1
    const std::string text = triangleModel(c.indices, kGoodJoints);
    std::string error;
    EXPECT_EQ(engine::parseModel(std::vector<uint8_t>(text.begin(), text.end()), "", &error),
              nullptr)
        << c.name;
    EXPECT_EQ(error, "a mesh index is out of range") << c.name;
  }
  // The control case: float indices with values in range are accepted and stored as 16-bit
  // integers, which shows that the refusals above come from the values and not from the float
  // type.
  const std::string fine = triangleModel("AAAAQAAAAAAAAIA/", kGoodJoints);  // 2 0 1
  std::string error;
  const auto model = engine::parseModel(std::vector<uint8_t>(fine.begin(), fine.end()), "", &error);
  ASSERT_NE(model, nullptr) << error;
  EXPECT_EQ(model->meshes.at(0).primitives.at(0).indices, (std::vector<uint16_t>{2, 0, 1}));
}

TEST(ModelReaderTest, NanJointsBecomeJointsThatAreSkipped) {
  const std::string text = triangleModel("AAAAQAAAAAAAAIA/", kNanJoints);
  std::string error;
  const auto model = engine::parseModel(std::vector<uint8_t>(text.begin(), text.end()), "", &error);
  ASSERT_NE(model, nullptr) << error;
  // Unlike a bad index, a NaN joint does not fail the load. It is stored as 65535, the largest
  // 16-bit value, in all four slots of a vertex.
  for (const glm::u16vec4& joints : model->meshes.at(0).primitives.at(0).joints)
    EXPECT_EQ(joints, glm::u16vec4(65535));
}

}  // namespace
