// Feeds arbitrary bytes to the 3D model reader as a .c3b (binary glTF) or .c3t (glTF JSON)
// file, CPU side only. External buffers are looked for in an empty folder, so inputs never read
// the machine's files. Besides the sanitizers it checks what drawing and skinning index
// without guards: node links form a tree whose roots and parents agree, mesh, skin and joint
// references are in range, every triangle index names a vertex, per-vertex arrays match the
// positions, and an animation channel has the keys its interpolation calls for.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/nodes/sprite3d_model.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

std::string emptyFolder() {
  char pattern[] = "/tmp/fuzz_gltf_model.XXXXXX";
  const char* made = mkdtemp(pattern);
  return made ? std::string(made) + "/" : "/nonexistent/";
}

void checkModel(const engine::ModelData& model) {
  const int nodeCount = static_cast<int>(model.nodes.size());
  std::vector<int> claimed(model.nodes.size(), 0);
  for (int i = 0; i < nodeCount; ++i) {
    const engine::ModelNode& node = model.nodes[i];
    check(node.parent >= -1 && node.parent < nodeCount);
    check(node.mesh >= -1 && node.mesh < static_cast<int>(model.meshes.size()));
    check(node.skin >= -1 && node.skin < static_cast<int>(model.skins.size()));
    for (int child : node.children) {
      check(child >= 0 && child < nodeCount && model.nodes[child].parent == i);
      ++claimed[child];
    }
    // Walking up ends at a root within as many steps as there are nodes.
    int steps = 0;
    for (int a = node.parent; a >= 0; a = model.nodes[a].parent)
      check(++steps <= nodeCount);
  }
  size_t roots = 0;
  for (int i = 0; i < nodeCount; ++i) {
    const bool isRoot = model.nodes[i].parent < 0;
    check(claimed[i] == (isRoot ? 0 : 1));
    if (isRoot) ++roots;
  }
  check(roots == model.roots.size());
  for (int root : model.roots)
    check(root >= 0 && root < nodeCount && model.nodes[root].parent < 0);

  for (const engine::ModelMesh& mesh : model.meshes) {
    for (const engine::ModelPrimitive& p : mesh.primitives) {
      check(!p.positions.empty() && p.positions.size() <= 65536);
      check(p.normals.size() == p.positions.size());
      check(p.joints.size() == p.weights.size());
      check(p.joints.empty() || p.joints.size() == p.positions.size());
      check(p.indices.size() % 3 == 0);
      for (uint16_t index : p.indices)
        check(index < p.positions.size());
    }
  }
  for (const engine::ModelSkin& skin : model.skins) {
    check(skin.inverseBindMatrices.size() == skin.joints.size());
    for (int joint : skin.joints)
      check(joint >= 0 && joint < nodeCount);
  }
  for (const engine::AnimationChannel& c : model.channels) {
    check(!c.times.empty());
    const size_t perKey =
        c.interpolation == engine::AnimationChannel::Interpolation::CubicSpline ? 3 : 1;
    check(c.values.size() == c.times.size() * perKey);
    for (size_t k = 1; k < c.times.size(); ++k)
      check(!(c.times[k] < c.times[k - 1]));
    check(model.findNode(c.nodeName) >= 0);
    check(!(c.times.back() > model.clipDuration));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = emptyFolder();
  const std::vector<uint8_t> bytes(data, data + size);
  std::string error;
  const std::shared_ptr<engine::ModelData> model = engine::parseModel(bytes, folder, &error);
  if (!model) {
    check(!error.empty() && error.find('\n') == std::string::npos);
    return 0;
  }
  checkModel(*model);
  return 0;
}
