/*
 * Turns binary or text glTF files into ModelData that sprites share. loadModelFile resolves the
 * path and looks in the cache; on a miss parseModel lets tinygltf read the bytes, then converts
 * nodes, meshes, skins and animations in that order. Vertex, index, bind matrix and key data all
 * pass through readFloats, which returns an empty vector for what it cannot read, and the caller
 * decides what that means. Unreadable positions fail the load, missing normals or bind matrices
 * get defaults, and a broken animation channel is left out.
 */
#include "engine/nodes/sprite3d_model.h"

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include <glm/gtc/type_ptr.hpp>

#include "engine/io/file_utils.h"

namespace engine {

namespace {

// Images are not used; accepting them unread lets textured models load.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
               const unsigned char*, int, void*) {
  return true;
}

// An accessor's elements as floats, `components` per element, whatever the stored type;
// normalised integers are scaled to 0..1 as glTF defines. Empty when it is out of bounds.
std::vector<float> readFloats(const tinygltf::Model& model, int accessorIndex, int components) {
  std::vector<float> out;
  if (accessorIndex < 0 || accessorIndex >= static_cast<int>(model.accessors.size())) return out;
  const tinygltf::Accessor& accessor = model.accessors[accessorIndex];
  if (accessor.bufferView < 0 || accessor.bufferView >= static_cast<int>(model.bufferViews.size()))
    return out;
  const tinygltf::BufferView& view = model.bufferViews[accessor.bufferView];
  if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) return out;
  const std::vector<unsigned char>& data = model.buffers[view.buffer].data;
  const int componentSize = tinygltf::GetComponentSizeInBytes(accessor.componentType);
  const int count = tinygltf::GetNumComponentsInType(accessor.type);
  // tinygltf reports unknown component or element types with a negative size.
  if (componentSize <= 0 || count <= 0) return out;
  const size_t elementSize = static_cast<size_t>(componentSize * count);
  // A stride of 0 means tightly packed elements. Interleaved positions and normals would have a
  // stride of 24 with elements of 12 bytes.
  const size_t stride = view.byteStride ? view.byteStride : elementSize;
  const size_t start = view.byteOffset + accessor.byteOffset;
  // A count beyond the buffer's bytes is hostile or broken; it must not overflow the maths below.
  if (accessor.count == 0 || accessor.count > data.size()) return out;
  // The last element needs only its own bytes, not a whole stride. Three 12-byte elements at
  // stride 24 end at 48 + 12 = 60; counting 72 would reject a valid buffer.
  const size_t end = start + stride * (accessor.count - 1) + elementSize;
  if (end > data.size() || end > view.byteOffset + view.byteLength) return out;
  // Components the accessor lacks stay 0 and surplus ones are ignored, so reading three-component
  // data as four gives a 0 in each fourth place.
  out.resize(accessor.count * components, 0.0f);
  for (size_t i = 0; i < accessor.count; ++i) {
    const unsigned char* element = data.data() + start + i * stride;
    for (int c = 0; c < std::min(count, components); ++c) {
      const unsigned char* p = element + c * componentSize;
      float v = 0;
      switch (accessor.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
          // Copied rather than cast, because the bytes need not be aligned for the type.
          std::memcpy(&v, p, 4);
          break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
          v = accessor.normalized ? *p / 255.0f : *p;
          break;
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
          const auto b = static_cast<int8_t>(*p);
          // Signed types have one more negative step: -128 / 127 is about -1.008, so it is held at
          // -1.
          v = accessor.normalized ? std::max(b / 127.0f, -1.0f) : b;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          uint16_t s;
          std::memcpy(&s, p, 2);
          v = accessor.normalized ? s / 65535.0f : s;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
          int16_t s;
          std::memcpy(&s, p, 2);
          v = accessor.normalized ? std::max(s / 32767.0f, -1.0f) : s;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
          uint32_t u;
          std::memcpy(&u, p, 4);
          // A float is exact up to 2^24, well above the 65535 that a vertex index can reach here.
          v = static_cast<float>(u);
          break;
        }
        default:
          break;
      }
      out[i * components + c] = v;
    }
  }
  return out;
}

// Returns false in two ways. With error untouched the primitive is just skipped; with error set
// the whole load fails. parseModel tells them apart by whether the string is empty, so it has to
// be empty when parsing starts.
bool readPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& source,
                   ModelPrimitive& out, std::string* error) {
  if (source.mode != TINYGLTF_MODE_TRIANGLES) return false;  // points and lines are not drawn
  auto attribute = [&](const char* name) {
    auto it = source.attributes.find(name);
    return it == source.attributes.end() ? -1 : it->second;
  };
  const std::vector<float> positions = readFloats(model, attribute("POSITION"), 3);
  const size_t vertexCount = positions.size() / 3;
  // Indices are stored in 16 bits, so 65535 is the highest vertex that can be named and 65536 the
  // largest count.
  if (vertexCount == 0 || vertexCount > 65536) {
    *error = "a mesh has no readable positions (or more than 65536 vertices)";
    return false;
  }
  out.positions.resize(vertexCount);
  // Relies on Vec3 being three floats with no padding.
  std::memcpy(out.positions.data(), positions.data(), positions.size() * sizeof(float));
  const std::vector<float> normals = readFloats(model, attribute("NORMAL"), 3);
  // Normals that are missing, or whose count does not match the positions, leave every vertex
  // facing +z.
  out.normals.assign(vertexCount, Vec3(0, 0, 1));
  if (normals.size() == positions.size())
    std::memcpy(out.normals.data(), normals.data(), normals.size() * sizeof(float));
  const std::vector<float> joints = readFloats(model, attribute("JOINTS_0"), 4);
  const std::vector<float> weights = readFloats(model, attribute("WEIGHTS_0"), 4);
  // Skinning needs both sets for every vertex. Otherwise joints stays empty and Sprite3D::skin
  // moves the primitive with its node.
  if (joints.size() == vertexCount * 4 && weights.size() == vertexCount * 4) {
    out.joints.resize(vertexCount);
    out.weights.resize(vertexCount);
    for (size_t v = 0; v < vertexCount; ++v) {
      // Clamped: a float beyond 16 bits, or NaN, has no defined conversion (such joints are
      // skipped).
      auto joint = [&](size_t k) {
        const float j = joints[v * 4 + k];
        return static_cast<uint16_t>(std::isnan(j) ? 65535.0f : std::clamp(j, 0.0f, 65535.0f));
      };
      out.joints[v] = glm::u16vec4(joint(0), joint(1), joint(2), joint(3));
      out.weights[v] =
          Vec4(weights[v * 4], weights[v * 4 + 1], weights[v * 4 + 2], weights[v * 4 + 3]);
    }
  }
  if (source.indices >= 0) {
    for (float i : readFloats(model, source.indices, 1)) {
      // Float and signed indices can be negative or NaN, which have no uint16_t conversion.
      if (!(i >= 0 && i < static_cast<float>(vertexCount))) {
        *error = "a mesh index is out of range";
        return false;
      }
      // The check above makes the conversion exact: the value is at least 0 and below a vertex
      // count of at most 65536.
      out.indices.push_back(static_cast<uint16_t>(i));
    }
  } else {
    // A primitive without indices uses its vertices in order, so the drawing code always has an
    // index list.
    for (size_t i = 0; i < vertexCount; ++i)
      out.indices.push_back(static_cast<uint16_t>(i));
  }
  // Drops an incomplete last triangle: 8 indices become 6.
  out.indices.resize(out.indices.size() / 3 * 3);
  if (source.material >= 0 && source.material < static_cast<int>(model.materials.size())) {
    const std::vector<double>& c =
        model.materials[source.material].pbrMetallicRoughness.baseColorFactor;
    // A missing or malformed factor leaves the primitive's default colour.
    if (c.size() == 4) out.baseColor = Vec4(c[0], c[1], c[2], c[3]);
  }
  return true;
}

// Copies each node's rest transform, then builds a clean tree. The file's scene lists are not
// consulted, so each node ends up either as a root or below one.
void readNodes(const tinygltf::Model& model, ModelData& out) {
  out.nodes.resize(model.nodes.size());
  for (size_t i = 0; i < model.nodes.size(); ++i) {
    const tinygltf::Node& n = model.nodes[i];
    ModelNode& node = out.nodes[i];
    node.name = n.name;
    node.mesh = n.mesh;
    node.skin = n.skin;
    if (n.matrix.size() == 16) {
      Mat4 m;
      // glTF and glm both store matrices by column, so the 16 values copy straight across.
      for (int k = 0; k < 16; ++k)
        glm::value_ptr(m)[k] = static_cast<float>(n.matrix[k]);
      // A rest matrix becomes T·R·S so that channels can replace its parts.
      node.translation = Vec3(m[3]);
      // Each of the first three columns is a rotated axis times its scale. A column (0, 2, 0)
      // gives scale 2, and dividing by it leaves the unit axis (0, 1, 0) for the rotation.
      node.scale = Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
      const glm::mat3 r(Vec3(m[0]) / node.scale.x, Vec3(m[1]) / node.scale.y,
                        Vec3(m[2]) / node.scale.z);
      node.rotation = glm::quat_cast(r);
    }
    if (n.translation.size() == 3)
      node.translation = Vec3(n.translation[0], n.translation[1], n.translation[2]);
    // glTF stores x, y, z, w; the constructor takes w first.
    if (n.rotation.size() == 4)
      node.rotation = Quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                           static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2]));
    if (n.scale.size() == 3) node.scale = Vec3(n.scale[0], n.scale[1], n.scale[2]);
    for (int child : n.children) {
      // Dropped here, so the loops below can index nodes by child without a check.
      if (child < 0 || child >= static_cast<int>(model.nodes.size())) continue;
      node.children.push_back(child);
    }
  }
  // Parents from the children lists; a node claimed twice keeps its first parent and cycles
  // are cut, so the tree can be walked without guards.
  for (size_t i = 0; i < out.nodes.size(); ++i) {
    std::vector<int> kept;
    for (int child : out.nodes[i].children) {
      bool cycle = false;
      // Climbs from this node through the parents set so far, starting with the node itself. If
      // node 0 lists 1 and node 1 lists 0, then at node 1 the climb 1, 0 meets the child 0 and the
      // link is cut, leaving 0 as the root.
      for (int a = static_cast<int>(i); a >= 0; a = out.nodes[a].parent)
        if (a == child) cycle = true;
      // The parent test also removes a child listed twice by the same node.
      if (cycle || out.nodes[child].parent >= 0) continue;
      out.nodes[child].parent = static_cast<int>(i);
      kept.push_back(child);
    }
    out.nodes[i].children = kept;
  }
  // With the cycles cut, every chain of parents ends at a root, so a walk from the roots reaches
  // every node.
  for (size_t i = 0; i < out.nodes.size(); ++i)
    if (out.nodes[i].parent < 0) out.roots.push_back(static_cast<int>(i));
}

// Gathers the channels of all the file's animations into one list. A channel with a bad reference,
// an unsupported path or mismatched data is skipped without failing the model.
void readAnimations(const tinygltf::Model& model, ModelData& out) {
  for (const tinygltf::Animation& animation : model.animations) {
    for (const tinygltf::AnimationChannel& c : animation.channels) {
      if (c.sampler < 0 || c.sampler >= static_cast<int>(animation.samplers.size())) continue;
      if (c.target_node < 0 || c.target_node >= static_cast<int>(model.nodes.size())) continue;
      AnimationChannel channel;
      if (c.target_path == "translation")
        channel.path = AnimationChannel::Path::Translation;
      else if (c.target_path == "rotation")
        channel.path = AnimationChannel::Path::Rotation;
      else if (c.target_path == "scale")
        channel.path = AnimationChannel::Path::Scale;
      else
        continue;  // morph weights are not supported
      const tinygltf::AnimationSampler& sampler = animation.samplers[c.sampler];
      if (sampler.interpolation == "STEP")
        channel.interpolation = AnimationChannel::Interpolation::Step;
      else if (sampler.interpolation == "CUBICSPLINE")
        channel.interpolation = AnimationChannel::Interpolation::CubicSpline;
      channel.nodeName = model.nodes[c.target_node].name;
      channel.times = readFloats(model, sampler.input, 1);
      // A rotation key is a quaternion of four numbers; translation and scale keys have three.
      const int components = channel.path == AnimationChannel::Path::Rotation ? 4 : 3;
      const std::vector<float> values = readFloats(model, sampler.output, components);
      // A cubic spline key holds an in-tangent, the value and an out-tangent.
      const size_t perKey =
          channel.interpolation == AnimationChannel::Interpolation::CubicSpline ? 3 : 1;
      // The value count must fit the keys exactly: 5 cubic rotation keys need 5 * 3 * 4 = 60
      // floats. An unreadable accessor comes back empty and is caught here too.
      if (channel.times.empty() || values.size() != channel.times.size() * perKey * components)
        continue;
      // Sorted times make back() the latest key, which clipDuration below depends on. Equal
      // neighbours are accepted.
      if (!std::is_sorted(channel.times.begin(), channel.times.end())) continue;
      // Every value is widened to a Vec4, the type Sprite3D::setNodePose takes; w stays 0 for
      // translation and scale.
      for (size_t v = 0; v < values.size() / components; ++v) {
        Vec4 value{0, 0, 0, 0};
        for (int k = 0; k < components; ++k)
          value[k] = values[v * components + k];
        channel.values.push_back(value);
      }
      // The clip lasts as long as its longest channel: last keys at 1.5 and 2.0 give 2.0.
      out.clipDuration = std::max(out.clipDuration, channel.times.back());
      out.channels.push_back(std::move(channel));
    }
  }
}

}  // namespace

// A linear search, so the lowest index wins when several nodes share a name.
int ModelData::findNode(const std::string& name) const {
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].name == name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<ModelData> parseModel(const std::vector<uint8_t>& bytes, const std::string& baseDir,
                                      std::string* error) {
  tinygltf::TinyGLTF loader;
  loader.SetImageLoader(&skipImage, nullptr);
  tinygltf::Model model;
  std::string err, warn;
  // Binary glTF begins with these four bytes. The size is tested first so that a shorter input is
  // not read past its end.
  const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
  bool ok = false;
  if (binary) {
    ok = loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(),
                                     static_cast<unsigned>(bytes.size()), baseDir);
  } else {
    ok =
        loader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<unsigned>(bytes.size()), baseDir);
  }
  if (!ok) {
    // tinygltf's messages may span lines; the diagnostic is one line.
    std::replace(err.begin(), err.end(), '\n', ' ');
    while (!err.empty() && err.back() == ' ')
      err.pop_back();
    *error = err.empty() ? "not a glTF 2.0 model" : err;
    return nullptr;
  }
  auto out = std::make_shared<ModelData>();
  // Nodes come first because the joint check below needs their count.
  readNodes(model, *out);
  for (const tinygltf::Mesh& mesh : model.meshes) {
    ModelMesh m;
    for (const tinygltf::Primitive& p : mesh.primitives) {
      ModelPrimitive primitive;
      // An empty error here means a primitive of points or lines, which is left out while the mesh
      // goes on.
      if (readPrimitive(model, p, primitive, error))
        m.primitives.push_back(std::move(primitive));
      else if (!error->empty())
        return nullptr;
    }
    // Added even when no primitive was kept, since nodes refer to meshes by position in this list.
    out->meshes.push_back(std::move(m));
  }
  for (const tinygltf::Skin& skin : model.skins) {
    ModelSkin s;
    for (int joint : skin.joints)
      if (joint >= 0 && joint < static_cast<int>(out->nodes.size())) s.joints.push_back(joint);
    const std::vector<float> matrices = readFloats(model, skin.inverseBindMatrices, 16);
    // Starts as identity, which stays when the file gives no matrices or their number does not
    // match the joints kept. There is one matrix per joint in either case, as Sprite3D::skin
    // expects.
    s.inverseBindMatrices.assign(s.joints.size(), Mat4(1.0f));
    if (matrices.size() == s.joints.size() * 16)
      for (size_t j = 0; j < s.joints.size(); ++j)
        s.inverseBindMatrices[j] = glm::make_mat4(&matrices[j * 16]);
    out->skins.push_back(std::move(s));
  }
  // Drop references the file got wrong, so drawing never indexes out of range.
  for (ModelNode& node : out->nodes) {
    // Has to follow the reading of meshes and skins, whose final counts are the limits. A value of
    // -1 means none.
    if (node.mesh >= static_cast<int>(out->meshes.size())) node.mesh = -1;
    if (node.skin >= static_cast<int>(out->skins.size())) node.skin = -1;
  }
  readAnimations(model, *out);
  return out;
}

namespace {

// Keyed by resolved path. The map is built on first use and lasts until the program ends.
std::map<std::string, std::shared_ptr<const ModelData>>& modelCache() {
  static std::map<std::string, std::shared_ptr<const ModelData>> models;
  return models;
}

}  // namespace

std::shared_ptr<const ModelData> loadModelFile(const std::string& file, std::string* error) {
  auto& models = modelCache();
  // Resolving before the lookup lets different names for the same file share one entry.
  const std::string path = FileUtils::getInstance().fullPathForFilename(file);
  if (path.empty()) {
    *error = "file not found";
    return nullptr;
  }
  if (auto it = models.find(path); it != models.end()) return it->second;
  const std::vector<uint8_t> bytes = FileUtils::getInstance().getDataFromFile(path);
  if (bytes.empty()) {
    *error = "empty or unreadable file";
    return nullptr;
  }
  // The directory, with its slash, lets the loader find buffers stored beside the model:
  // "models/a.c3t" gives "models/". Without a slash, npos + 1 wraps to 0 and the directory is
  // empty.
  std::shared_ptr<const ModelData> model =
      parseModel(bytes, path.substr(0, path.find_last_of('/') + 1), error);
  // Only successes are stored, so a file that failed is read again on the next request.
  if (model) models[path] = model;
  return model;
}

// A later load of the same file parses it again and makes a copy separate from the one still in
// use.
void purgeModelCache() {
  // Models are shared through shared_ptr: the ones in use live on with their sprites.
  modelCache().clear();
}

}  // namespace engine
