/*
 * Generates a skinned tube and its bone chain as glTF from a handful of parameters. buildDocument
 * computes the geometry, nodes and clip, while a Writer packs the numbers into one buffer and
 * hands back the accessor indices that the JSON refers to. json() and glb() differ in where they
 * put that buffer, so each adds the "buffers" entry itself. expectedPartPosition works out the
 * tip's place from the same parameters without reading the document, so a change to the clip or
 * the chain has to be made in both places.
 */
#include "skinned_model_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

namespace testing_support {

namespace {

using nlohmann::json;

std::string base64(const std::vector<uint8_t>& bytes) {
  static const char* const table =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Three bytes make four characters. At the end, absent bytes count as zero bits and their
    // characters become '=': the single byte 0x4D gives "TQ==".
    uint32_t v = bytes[i] << 16;
    if (i + 1 < bytes.size()) v |= bytes[i + 1] << 8;
    if (i + 2 < bytes.size()) v |= bytes[i + 2];
    out += table[(v >> 18) & 63];
    out += table[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? table[v & 63] : '=';
  }
  return out;
}

// Appends raw values to the buffer and records a view + accessor for them.
struct Writer {
  std::vector<uint8_t> buffer;
  json views = json::array();
  json accessors = json::array();

  // Returns the index of the new accessor. componentType must fit T, and count is in elements, not
  // single values: 12 vertices of VEC3 are 36 floats with a count of 12. The members of extra,
  // such as min and max, are merged into the accessor.
  template <class T>
  int add(const std::vector<T>& values, int componentType, const char* type, size_t count,
          json extra = json::object()) {
    // glTF wants each accessor aligned to its component size; four bytes suit both the floats and
    // the 16-bit integers used here.
    while (buffer.size() % 4)
      buffer.push_back(0);
    const size_t offset = buffer.size();
    buffer.resize(offset + values.size() * sizeof(T));
    std::memcpy(buffer.data() + offset, values.data(), values.size() * sizeof(T));
    views.push_back(
        json{{"buffer", 0}, {"byteOffset", offset}, {"byteLength", values.size() * sizeof(T)}});
    json accessor = {{"bufferView", views.size() - 1},
                     {"componentType", componentType},
                     {"type", type},
                     {"count", count}};
    accessor.update(extra);
    accessors.push_back(accessor);
    return static_cast<int>(accessors.size()) - 1;
  }
};

// glTF component type codes, equal to GL_FLOAT and GL_UNSIGNED_SHORT.
constexpr int kFloat = 5126, kUnsignedShort = 5123;

json buildDocument(const SkinnedChainModel& m, Writer& w) {
  // The extra ring closes the tip: 2 bones with 1 ring each give 3 rings, at y 0, 50 and 100 for a
  // boneLength of 50.
  const int rings = m.bones * m.ringsPerBone + 1;
  std::vector<float> positions, normals, weights;
  std::vector<uint16_t> joints, indices;
  float minY = 0, maxY = 0;
  for (int r = 0; r < rings; ++r) {
    const float y = m.boneLength * static_cast<float>(r) / static_cast<float>(m.ringsPerBone);
    maxY = y;
    // A ring follows the bone whose stretch it begins. The closing ring would get joint 2 of a
    // 2-bone chain, so it is held to the last one, 1.
    const int joint = std::min(r / m.ringsPerBone, m.bones - 1);
    for (int s = 0; s < m.ringSides; ++s) {
      const float a = 6.2831853f * static_cast<float>(s) / static_cast<float>(m.ringSides);
      positions.insert(positions.end(), {m.radius * std::cos(a), y, m.radius * std::sin(a)});
      normals.insert(normals.end(), {std::cos(a), 0.0f, std::sin(a)});
      joints.insert(joints.end(), {static_cast<uint16_t>(joint), 0, 0, 0});
      // All the weight is on the first joint slot, so a ring moves rigidly with its bone and the
      // other three slots have no effect.
      weights.insert(weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
    }
  }
  for (int r = 0; r + 1 < rings; ++r)
    for (int s = 0; s < m.ringSides; ++s) {
      // Vertex numbers must fit 16 bits, which limits rings times ringSides. The modulo closes the
      // tube: with 4 sides, side 3 joins side 0.
      const auto a = static_cast<uint16_t>(r * m.ringSides + s);
      const auto b = static_cast<uint16_t>(r * m.ringSides + (s + 1) % m.ringSides);
      const auto c = static_cast<uint16_t>(a + m.ringSides),
                 d = static_cast<uint16_t>(b + m.ringSides);
      indices.insert(indices.end(), {a, c, b, b, c, d});
    }
  const size_t vertexCount = positions.size() / 3;
  // glTF requires min and max on positions.
  const int positionAccessor = w.add(positions, kFloat, "VEC3", vertexCount,
                                     json{{"min", json::array({-m.radius, minY, -m.radius})},
                                          {"max", json::array({m.radius, maxY, m.radius})}});
  const int normalAccessor = w.add(normals, kFloat, "VEC3", vertexCount);
  const int jointAccessor = w.add(joints, kUnsignedShort, "VEC4", vertexCount);
  const int weightAccessor = w.add(weights, kFloat, "VEC4", vertexCount);
  const int indexAccessor = w.add(indices, kUnsignedShort, "SCALAR", indices.size());

  std::vector<float> inverseBind;
  for (int j = 0; j < m.bones; ++j) {
    // Column-major, so the translation is in elements 12 to 14. Bone 1 rests at y 50, and its
    // inverse moves the mesh down by 50.
    const float column[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -m.boneLength * j, 0, 1};
    inverseBind.insert(inverseBind.end(), column, column + 16);
  }
  const int bindAccessor = w.add(inverseBind, kFloat, "MAT4", static_cast<size_t>(m.bones));

  // Nodes: 0 = mesh holder, 1..bones = the chain, bones + 1 = "Part".
  json nodes = json::array();
  nodes.push_back(json{{"name", "Hands"}, {"mesh", 0}, {"skin", 0}});
  json jointList = json::array();
  for (int j = 0; j < m.bones; ++j) {
    json node = json::object();
    node["name"] = "Bone" + std::to_string(j);
    if (j > 0) node["translation"] = json::array({0.0f, m.boneLength, 0.0f});
    // Bone j is node j + 1, so the next bone is node j + 2 and the last bone holds "Part": with 2
    // bones, node 1 has child 2 and node 2 has child 3.
    node["children"] = json::array({j + 1 < m.bones ? j + 2 : m.bones + 1});
    nodes.push_back(node);
    jointList.push_back(j + 1);
  }
  nodes.push_back(json{{"name", "Part"}, {"translation", json::array({0.0f, m.boneLength, 0.0f})}});

  const std::vector<float> times = {0, m.clipLength};
  const int timeAccessor =
      w.add(times, kFloat, "SCALAR", 2,
            json{{"min", json::array({0.0f})}, {"max", json::array({m.clipLength})}});
  const std::vector<float> moves = {0, 0, 0, m.rootMove.x, m.rootMove.y, m.rootMove.z};
  const int moveAccessor = w.add(moves, kFloat, "VEC3", 2);
  // A turn about z is the quaternion (0, 0, sin, cos) of half the angle, in glTF's x, y, z, w
  // order: 90 degrees gives about (0, 0, 0.707, 0.707).
  const float half = glm::radians(m.bendDegrees) * 0.5f;
  const std::vector<float> turns = {0, 0, 0, 1, 0, 0, std::sin(half), std::cos(half)};
  const int turnAccessor = w.add(turns, kFloat, "VEC4", 2);
  // No interpolation is named, so glTF's default, LINEAR, applies to both samplers.
  json samplers = json::array();
  samplers.push_back(json{{"input", timeAccessor}, {"output", moveAccessor}});
  samplers.push_back(json{{"input", timeAccessor}, {"output", turnAccessor}});
  json channels = json::array();
  channels.push_back(json{{"sampler", 0}, {"target", json{{"node", 1}, {"path", "translation"}}}});
  // The bones after the first share one sampler. Each turns relative to its parent, so the angles
  // add up along the chain.
  for (int j = 1; j < m.bones; ++j)
    channels.push_back(
        json{{"sampler", 1}, {"target", json{{"node", j + 1}, {"path", "rotation"}}}});

  json attributes = {{"POSITION", positionAccessor},
                     {"NORMAL", normalAccessor},
                     {"JOINTS_0", jointAccessor},
                     {"WEIGHTS_0", weightAccessor}};
  json primitive = {{"attributes", attributes}, {"indices", indexAccessor}, {"material", 0}};
  json material = json::object();
  material["pbrMetallicRoughness"]["baseColorFactor"] =
      json::array({m.color.r, m.color.g, m.color.b, m.color.a});
  json skin = {{"joints", jointList}, {"inverseBindMatrices", bindAccessor}};
  json animation = {{"samplers", samplers}, {"channels", channels}};

  json doc = json::object();
  doc["asset"] = {{"version", "2.0"}, {"generator", "glebnik tests"}};
  doc["scene"] = 0;
  doc["scenes"] = json::array({json{{"nodes", json::array({0, 1})}}});
  doc["nodes"] = nodes;
  doc["meshes"] = json::array({json{{"primitives", json::array({primitive})}}});
  doc["materials"] = json::array({material});
  doc["skins"] = json::array({skin});
  doc["animations"] = json::array({animation});
  doc["bufferViews"] = w.views;
  doc["accessors"] = w.accessors;
  return doc;
}

}  // namespace

std::string SkinnedChainModel::json() const {
  Writer w;
  nlohmann::json doc = buildDocument(*this, w);
  // The buffer is complete only once buildDocument has returned, so its size and contents are read
  // after that call.
  doc["buffers"] = nlohmann::json::array(
      {nlohmann::json{{"byteLength", w.buffer.size()},
                      {"uri", "data:application/octet-stream;base64," + base64(w.buffer)}}});
  return doc.dump(1);
}

std::vector<uint8_t> SkinnedChainModel::glb() const {
  Writer w;
  nlohmann::json doc = buildDocument(*this, w);
  doc["buffers"] = nlohmann::json::array({nlohmann::json{{"byteLength", w.buffer.size()}}});
  std::string text = doc.dump();
  // GLB chunks must be a multiple of four bytes long, the JSON padded with spaces and the binary
  // with zeros. The byteLength in the document stays the unpadded size.
  while (text.size() % 4)
    text += ' ';
  std::vector<uint8_t> bin = w.buffer;
  while (bin.size() % 4)
    bin.push_back(0);
  std::vector<uint8_t> out;
  // Writes the low byte first, as GLB requires, whatever the host's byte order.
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put32(0x46546C67);  // "glTF"
  put32(2);
  // The whole file: a 12-byte header, then two chunks with 8 bytes of header each. A text of 1000
  // and a binary of 400 give 1428.
  put32(static_cast<uint32_t>(12 + 8 + text.size() + 8 + bin.size()));
  put32(static_cast<uint32_t>(text.size()));
  put32(0x4E4F534A);  // "JSON"
  out.insert(out.end(), text.begin(), text.end());
  put32(static_cast<uint32_t>(bin.size()));
  put32(0x004E4942);  // "BIN"
  out.insert(out.end(), bin.begin(), bin.end());
  return out;
}

glm::vec3 SkinnedChainModel::expectedPartPosition(float t) const {
  // Times outside the clip hold its first or last pose. clipLength must be above 0.
  const float s = std::clamp(t / clipLength, 0.0f, 1.0f);
  glm::vec3 position = rootMove * s;
  // Walk up the chain: each bone after the first turns everything above it.
  float angle = 0;
  // At the end of the default clip the walk starts at (30, 0), goes up to (30, 50), turns 90
  // degrees and ends at (-20, 50). No turn follows the last bone, since "Part" has no rotation of
  // its own.
  for (int j = 1; j <= bones; ++j) {
    position += glm::vec3(-std::sin(angle), std::cos(angle), 0) * boneLength;
    if (j < bones) angle += glm::radians(bendDegrees) * s;
  }
  return position;
}

}  // namespace testing_support
