/*
 * Turns a HandsModel into a tinygltf model in memory and serialises that to a string, as GLB or as
 * JSON. write first checks that the channels share their key times, then toGltf fills the model,
 * while BufferBuilder appends vertices, indices, bind matrices and keys to the single buffer and
 * hands back accessor numbers. Nodes are copied in order, so the node numbers held by children,
 * joints and channels carry over unchanged. The model must have at least one node, one channel and
 * one key.
 */
#include "tools/bake/hands/gltf_writer.h"

#include <cstring>
#include <sstream>
#include <stdexcept>

// The same switches as the implementation (gltf_impl.cpp): TinyGLTF's inline constructor
// otherwise wants the image callbacks that are left out.
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

namespace hands {

namespace {

// Lays data out in the one buffer, each block 4-byte aligned, one buffer view and accessor each.
class BufferBuilder {
 public:
  explicit BufferBuilder(tinygltf::Model& model) : model(model) { model.buffers.emplace_back(); }

  // Returns the number of the new accessor. `bytes` is the size of the whole block and `count` the
  // number of elements, so three vec3 positions come as 36 bytes and count 3. The data is copied,
  // so the caller's array can go afterwards.
  int add(const void* data, size_t bytes, int componentType, int type, size_t count, int target) {
    std::vector<unsigned char>& buffer = model.buffers[0].data;
    // glTF wants an accessor's data aligned to its component size, and 16-bit indices can leave
    // the buffer between multiples of four: after 6 bytes of indices two zeros follow and the next
    // floats start at 8.
    while (buffer.size() % 4)
      buffer.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer.size();
    view.byteLength = bytes;
    view.target = target;
    const auto* begin = static_cast<const unsigned char*>(data);
    buffer.insert(buffer.end(), begin, begin + bytes);
    model.bufferViews.push_back(view);

    tinygltf::Accessor accessor;
    accessor.bufferView = static_cast<int>(model.bufferViews.size()) - 1;
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = count;
    model.accessors.push_back(accessor);
    return static_cast<int>(model.accessors.size()) - 1;
  }

  // T must be tightly packed floats that match `type`, since its raw bytes are copied. Target 0 is
  // for data that is neither vertices nor indices, such as matrices and keys.
  template <typename T>
  int addFloats(const std::vector<T>& values, int type, int target = 0) {
    return add(values.data(), values.size() * sizeof(T), TINYGLTF_COMPONENT_TYPE_FLOAT, type,
               values.size(), target);
  }

  // glTF requires min and max on POSITION accessors. The box starts from the first point, so
  // `points` must not be empty.
  void setBounds(int accessor, const std::vector<glm::vec3>& points) {
    glm::vec3 lo(points.front()), hi(points.front());
    for (const glm::vec3& p : points) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    model.accessors[accessor].minValues = {lo.x, lo.y, lo.z};
    model.accessors[accessor].maxValues = {hi.x, hi.y, hi.z};
  }

 private:
  tinygltf::Model& model;
};

tinygltf::Model toGltf(const HandsModel& hands) {
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "GLEBNIK hands baker";
  BufferBuilder buffer(model);

  tinygltf::Mesh mesh;
  mesh.name = "Hands";
  for (const Primitive& p : hands.primitives) {
    tinygltf::Material material;
    material.name = p.material;
    material.pbrMetallicRoughness.baseColorFactor = {p.color.r, p.color.g, p.color.b, p.color.a};
    material.pbrMetallicRoughness.metallicFactor = 0;
    material.pbrMetallicRoughness.roughnessFactor = 0.9;
    if (p.color.a < 1) material.alphaMode = "BLEND";
    model.materials.push_back(material);

    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.material = static_cast<int>(model.materials.size()) - 1;
    const int positions =
        buffer.addFloats(p.positions, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
    buffer.setBounds(positions, p.positions);
    primitive.attributes["POSITION"] = positions;
    primitive.attributes["NORMAL"] =
        buffer.addFloats(p.normals, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
    primitive.attributes["JOINTS_0"] =
        buffer.add(p.joints.data(), p.joints.size() * sizeof(glm::u16vec4),
                   TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4, p.joints.size(),
                   TINYGLTF_TARGET_ARRAY_BUFFER);
    primitive.attributes["WEIGHTS_0"] =
        buffer.addFloats(p.weights, TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
    primitive.indices = buffer.add(p.indices.data(), p.indices.size() * sizeof(uint16_t),
                                   TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR,
                                   p.indices.size(), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    mesh.primitives.push_back(primitive);
  }
  model.meshes.push_back(mesh);

  tinygltf::Skin skin;
  skin.name = "Hands";
  skin.skeleton = 0;
  skin.joints = hands.joints;
  skin.inverseBindMatrices = buffer.addFloats(hands.inverseBind, TINYGLTF_TYPE_MAT4);
  model.skins.push_back(skin);

  for (const ModelNode& n : hands.nodes) {
    tinygltf::Node node;
    node.name = n.name;
    node.children = n.children;
    // A skinned mesh is placed by its joints and glTF ignores the node's own transform, so none is
    // written here. A node with no parent gets none either.
    if (n.mesh) {
      node.mesh = 0;
      node.skin = 0;
    } else if (n.parent >= 0) {
      node.translation = {n.translation.x, n.translation.y, n.translation.z};
      node.rotation = {n.rotation.x, n.rotation.y, n.rotation.z, n.rotation.w};
    }
    model.nodes.push_back(node);
  }
  tinygltf::Scene scene;
  scene.name = hands.name;
  scene.nodes = {0};
  model.scenes.push_back(scene);
  model.defaultScene = 0;

  tinygltf::Animation animation;
  animation.name = hands.name;
  // Every channel has the same key times: one input accessor for all of them.
  const int input = buffer.addFloats(hands.channels.front().times, TINYGLTF_TYPE_SCALAR);
  // glTF requires bounds on key times; taking the two ends relies on the times being in ascending
  // order.
  model.accessors[input].minValues = {hands.channels.front().times.front()};
  model.accessors[input].maxValues = {hands.channels.front().times.back()};
  for (const Channel& c : hands.channels) {
    tinygltf::AnimationSampler sampler;
    sampler.input = input;
    sampler.interpolation = "LINEAR";
    if (c.rotation) {
      sampler.output = buffer.addFloats(c.values, TINYGLTF_TYPE_VEC4);
    } else {
      // Translations are held as vec4 like the rotations; w is dropped because glTF expects vec3
      // values for this path.
      std::vector<glm::vec3> xyz;
      for (const glm::vec4& v : c.values)
        xyz.push_back(glm::vec3(v));
      sampler.output = buffer.addFloats(xyz, TINYGLTF_TYPE_VEC3);
    }
    animation.samplers.push_back(sampler);
    tinygltf::AnimationChannel channel;
    channel.sampler = static_cast<int>(animation.samplers.size()) - 1;
    channel.target_node = c.node;
    channel.target_path = c.rotation ? "rotation" : "translation";
    animation.channels.push_back(channel);
  }
  model.animations.push_back(animation);
  model.buffers[0].name = "Hands";
  return model;
}

std::string write(const HandsModel& hands, bool binary) {
  // toGltf writes only the first channel's times and uses them for all, so a channel with other
  // times would play its values at the wrong moments.
  for (const Channel& c : hands.channels)
    if (c.times != hands.channels.front().times)
      throw std::runtime_error("hands: channels with different key times");
  const tinygltf::Model model = toGltf(hands);
  std::ostringstream out;
  tinygltf::TinyGLTF gltf;
  // The last two arguments are pretty printing and binary, so the JSON text comes out indented.
  if (!gltf.WriteGltfSceneToStream(&model, out, !binary, binary))
    throw std::runtime_error("hands: tinygltf could not write " + hands.name);
  return out.str();
}

}  // namespace

std::string writeGlb(const HandsModel& model) {
  return write(model, true);
}
std::string writeGltfText(const HandsModel& model) {
  return write(model, false);
}

}  // namespace hands
