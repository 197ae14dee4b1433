// Every file the baker writes for the hands, read back with tinygltf: valid glTF with a skin
// over both hands' 32 bones, a "Part" node, one clip that covers its whole length and loops,
// the held piece moving where the movement carries it, and the same bytes every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include "hands_test_support.h"
#include "tools/bake/hands/gltf_writer.h"
#include "tools/bake/hands/hand_rig.h"

namespace {

// The path is kept beside the parsed model so that a failed check can say which file it was about.
struct LoadedFile {
  std::string path;
  tinygltf::Model model;
};

// Parses with the loader that fits the form, and expects neither an error nor a warning. The text
// loader gets an empty base directory, so the buffers have to be inside the file. The checks are
// EXPECT because ASSERT needs a void function: after a failed parse the model is still returned.
tinygltf::Model load(const std::string& bytes, bool text) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string error, warning;
  const bool ok =
      text ? loader.LoadASCIIFromString(&model, &error, &warning, bytes.data(),
                                        static_cast<unsigned>(bytes.size()), "")
           : loader.LoadBinaryFromMemory(&model, &error, &warning,
                                         reinterpret_cast<const unsigned char*>(bytes.data()),
                                         static_cast<unsigned>(bytes.size()));
  EXPECT_TRUE(ok) << error;
  EXPECT_EQ(warning, "");
  return model;
}

// Copies an accessor's values out as one flat array, component after component, so 5 keys of a
// three-part vector give 15 floats. The copy is one block and takes no account of a stride, so it
// fits tightly packed values only.
std::vector<float> floats(const tinygltf::Model& m, int accessorIndex) {
  const tinygltf::Accessor& a = m.accessors[accessorIndex];
  EXPECT_EQ(a.componentType, TINYGLTF_COMPONENT_TYPE_FLOAT);
  const tinygltf::BufferView& v = m.bufferViews[a.bufferView];
  const size_t n = a.count * tinygltf::GetNumComponentsInType(a.type);
  std::vector<float> out(n);
  std::memcpy(out.data(), m.buffers[v.buffer].data.data() + v.byteOffset + a.byteOffset,
              n * sizeof(float));
  return out;
}

// Gives the index of the first node with that name, or -1, which callers must rule out before they
// index with it.
int nodeNamed(const tinygltf::Model& m, const std::string& name) {
  for (size_t i = 0; i < m.nodes.size(); ++i)
    if (m.nodes[i].name == name) return static_cast<int>(i);
  return -1;
}

// Every file of every baked demonstration, as written and read back.
const std::vector<std::pair<hands::CatalogEntry, LoadedFile>>& files() {
  // Encoding and parsing happen once, on the first call, and the tests share the result. Entry i
  // is paired with model i, which holds because models() is built by walking catalog() in order.
  static const auto all = [] {
    std::vector<std::pair<hands::CatalogEntry, LoadedFile>> out;
    for (size_t i = 0; i < hands_test::catalog().size(); ++i) {
      const hands::HandsModel& model = hands_test::models()[i];
      for (const std::string& path : hands::outputPaths(model.name)) {
        const bool text = hands::isTextModel(path);
        out.push_back(
            {hands_test::catalog()[i],
             {path, load(text ? hands::writeGltfText(model) : hands::writeGlb(model), text)}});
      }
    }
    return out;
  }();
  return all;
}

TEST(HandsFilesTest, BinaryFilesAreGlbAndTextFilesAreJson) {
  for (const hands::HandsModel& model : hands_test::models()) {
    const std::string glb = hands::writeGlb(model);
    EXPECT_EQ(glb.substr(0, 4), "glTF") << model.name;
    const std::string text = hands::writeGltfText(model);
    EXPECT_EQ(text.front(), '{') << model.name;
    // The buffer has to be embedded as base64, so that the text file needs no second file beside
    // it.
    EXPECT_NE(text.find("data:application/octet-stream;base64,"), std::string::npos) << model.name;
  }
}

TEST(HandsFilesTest, EverySkinHoldsBothHandsBones) {
  std::set<std::string> bones;
  for (bool left : {false, true})
    for (int b = 0; b < hands::kBonesPerHand; ++b)
      bones.insert(hands::sideBoneName(left, b));
  // Two hands of 16 bones. The set would come out smaller if a left and a right bone shared a
  // name, and the comparison below would then prove less.
  ASSERT_EQ(bones.size(), 32u);
  for (const auto& [entry, file] : files()) {
    const tinygltf::Model& m = file.model;
    ASSERT_EQ(m.skins.size(), 1u) << file.path;
    std::set<std::string> joints;
    for (int j : m.skins[0].joints)
      joints.insert(m.nodes[j].name);
    // Compared as sets, so the order of the joints in the skin is free.
    EXPECT_EQ(joints, bones) << file.path;
    const std::vector<float> inverseBind = floats(m, m.skins[0].inverseBindMatrices);
    // One 4x4 matrix per joint: 32 joints need 512 floats.
    EXPECT_EQ(inverseBind.size(), 16 * m.skins[0].joints.size()) << file.path;
    // The mesh is skinned: its node names the skin and every primitive has joints and weights.
    int meshNodes = 0;
    for (const tinygltf::Node& n : m.nodes) {
      // tinygltf leaves the mesh index at -1 on nodes that draw nothing, such as bones.
      if (n.mesh < 0) continue;
      ++meshNodes;
      EXPECT_EQ(n.skin, 0) << file.path;
      for (const tinygltf::Primitive& p : m.meshes[n.mesh].primitives) {
        EXPECT_TRUE(p.attributes.count("JOINTS_0") && p.attributes.count("WEIGHTS_0")) << file.path;
        EXPECT_TRUE(p.attributes.count("NORMAL")) << file.path;
      }
    }
    EXPECT_EQ(meshNodes, 1) << file.path;
  }
}

TEST(HandsFilesTest, EveryFileHasAPartNodeAndOneClipCoveringItsLength) {
  for (const auto& [entry, file] : files()) {
    const tinygltf::Model& m = file.model;
    EXPECT_GE(nodeNamed(m, "Part"), 0) << file.path;
    ASSERT_EQ(m.animations.size(), 1u) << file.path;
    const tinygltf::Animation& a = m.animations[0];
    // Node indices rather than a channel count: two rotation channels on one bone count once and
    // cannot hide a bone that has none.
    std::set<int> rotated;
    for (const tinygltf::AnimationChannel& c : a.channels) {
      const std::vector<float> times = floats(m, a.samplers[c.sampler].input);
      ASSERT_FALSE(times.empty());
      EXPECT_FLOAT_EQ(times.front(), 0) << file.path;
      // Checked for each channel, so even a part that stays still needs keys at both ends. In a 2
      // s clip the last key is at 2.
      EXPECT_FLOAT_EQ(times.back(), entry.seconds) << file.path;
      EXPECT_TRUE(std::is_sorted(times.begin(), times.end())) << file.path;
      if (c.target_path == "rotation") rotated.insert(c.target_node);
    }
    // Every bone of both hands is animated.
    EXPECT_EQ(rotated.size(), 32u) << file.path;
  }
}

TEST(HandsFilesTest, ClipsEndWhereTheyStart) {
  for (const auto& [entry, file] : files()) {
    const tinygltf::Model& m = file.model;
    for (const tinygltf::AnimationChannel& c : m.animations[0].channels) {
      const std::vector<float> values = floats(m, m.animations[0].samplers[c.sampler].output);
      // A rotation is a quaternion of four floats, other channels here are read as three.
      const size_t width = c.target_path == "rotation" ? 4 : 3;
      // Start of the last key: 5 rotation keys make 20 floats, so it begins at 16.
      const size_t last = values.size() - width;
      float dot = 0, distance = 0;
      for (size_t k = 0; k < width; ++k) {
        dot += values[k] * values[last + k];
        distance += std::fabs(values[k] - values[last + k]);
      }
      // A quaternion and its negative are the same turn, hence the absolute value of the dot
      // product. The bound of 0.9999 lets the first and last pose differ by about 1.6 degrees.
      // Other channels are compared by the summed difference of their components.
      if (width == 4)
        EXPECT_GT(std::fabs(dot), 0.9999f) << file.path << " node " << m.nodes[c.target_node].name;
      else
        EXPECT_LT(distance, 0.01f) << file.path << " node " << m.nodes[c.target_node].name;
    }
  }
}

TEST(HandsFilesTest, ThePieceTravelsOnlyInTheMovementsThatCarryIt) {
  for (const auto& [entry, file] : files()) {
    const tinygltf::Model& m = file.model;
    const int part = nodeNamed(m, "Part");
    float travel = 0;
    bool flat = true;
    for (const tinygltf::AnimationChannel& c : m.animations[0].channels) {
      // A piece with no channel of its own passes through with zero travel and still flat, which
      // is right for movements that leave it in place.
      if (c.target_node != part) continue;
      EXPECT_EQ(c.target_path, "translation") << "a held picture must not turn: " << file.path;
      const std::vector<float> v = floats(m, m.animations[0].samplers[c.sampler].output);
      for (size_t i = 0; i < v.size(); i += 3) {
        // The farthest distance from the first key, not the length of the path: keys at (0, 0),
        // (9, 12) and (0, 0) give 15. Measuring from first to last would give 0, since clips end
        // where they start.
        travel = std::max(travel, std::hypot(v[i] - v[0], v[i + 1] - v[1]));
        // Depth must be exactly 0 in every key, with no tolerance.
        flat = flat && v[i + 2] == 0;
      }
    }
    EXPECT_TRUE(flat) << file.path;
    if (hands_test::demonstration(entry.name).partMoves) {
      EXPECT_GT(travel, 10) << file.path;
    } else {
      EXPECT_LT(travel, 0.001f) << file.path;
    }
  }
}

TEST(HandsFilesTest, VisibleHandsHaveSkinAndEmptyHandsDrawNothing) {
  for (const auto& [entry, file] : files()) {
    const tinygltf::Model& m = file.model;
    size_t opaqueVertices = 0;
    for (const tinygltf::Mesh& mesh : m.meshes) {
      for (const tinygltf::Primitive& p : mesh.primitives) {
        // Counts vertices by the alpha of their material, so hidden hands may keep the skinned
        // mesh that the skin test asks of every file, as long as it is fully transparent.
        const double alpha = m.materials[p.material].pbrMetallicRoughness.baseColorFactor[3];
        if (alpha > 0) opaqueVertices += m.accessors[p.attributes.at("POSITION")].count;
      }
    }
    if (hands_test::demonstration(entry.name).visible) {
      EXPECT_GT(opaqueVertices, 5000u) << file.path;
    } else {
      EXPECT_EQ(opaqueVertices, 0u) << file.path;
    }
  }
}

TEST(HandsFilesTest, TheSameSourcesGiveTheSameBytes) {
  for (const hands::CatalogEntry& e : hands_test::catalog()) {
    const hands::Demonstration& d = hands_test::demonstration(e.name);
    // Built afresh twice instead of taken from models(), so that the building is compared as well
    // as the writing.
    const hands::HandsModel a = hands::buildHandsModel(d, e.seconds);
    const hands::HandsModel b = hands::buildHandsModel(d, e.seconds);
    EXPECT_EQ(hands::writeGlb(a), hands::writeGlb(b)) << e.name;
    EXPECT_EQ(hands::writeGltfText(a), hands::writeGltfText(b)) << e.name;
  }
  // A different length is a different clip.
  const hands::Demonstration& ball = hands_test::demonstration("BALL");
  // Guards the checks above from passing on a writer that ignores its input: the same movement at
  // 2 s and at 3 s must give different bytes.
  EXPECT_NE(hands::writeGlb(hands::buildHandsModel(ball, 2)),
            hands::writeGlb(hands::buildHandsModel(ball, 3)));
}

}  // namespace
