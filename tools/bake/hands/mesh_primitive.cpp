/*
 * Builds closed, skinned surfaces as grids of rings and gathers them into 16-bit indexed meshes. A
 * surface function supplies points, which are placed, joined into triangles, given normals, turned
 * to face outwards and bound to bones before anything is added to the primitive. New indices are
 * shifted past the vertices already there, so shapes can be added one after another, and both ways
 * of growing a mesh check the vertex limit before changing it.
 */
#include "tools/bake/hands/mesh_primitive.h"

#include <cmath>
#include <stdexcept>

namespace hands {

// Needs at least one ring, since both poles are joined to one.
void addSurface(Primitive& primitive, int rings, int segments, const SurfaceFn& surface,
                const glm::mat4& place, const BonesFn& bones) {
  const size_t base = primitive.positions.size();
  // For example, 3 rings of 8 segments and two poles make 26 vertices.
  const size_t count = static_cast<size_t>(rings) * segments + 2;
  // Indices are 16-bit, as the engine reads them.
  if (base + count > 65535) throw std::length_error("hands mesh: too many vertices");

  std::vector<glm::vec3> local;
  local.reserve(count);
  local.push_back(surface(0, 0));
  for (int r = 0; r < rings; ++r) {
    // Rings lie strictly between the poles: three of them sit at v = 0.25, 0.5 and 0.75.
    const float v = static_cast<float>(r + 1) / static_cast<float>(rings + 1);
    for (int s = 0; s < segments; ++s)
      local.push_back(surface(v, static_cast<float>(s) / static_cast<float>(segments)));
  }
  local.push_back(surface(1, 0));

  std::vector<glm::vec3> placed(count);
  for (size_t i = 0; i < count; ++i)
    placed[i] = glm::vec3(place * glm::vec4(local[i], 1));

  std::vector<uint16_t> tris;
  // Vertex 0 is the south pole, the rings follow, and the north pole is last. The modulo closes
  // each ring: with 8 segments, ringVertex(1, 8) is 9, the same as ringVertex(1, 0).
  auto ringVertex = [&](int r, int s) { return 1 + r * segments + (s % segments); };
  auto tri = [&](size_t a, size_t b, size_t c) {
    tris.push_back(static_cast<uint16_t>(base + a));
    tris.push_back(static_cast<uint16_t>(base + b));
    tris.push_back(static_cast<uint16_t>(base + c));
  };
  const size_t north = count - 1;
  for (int s = 0; s < segments; ++s)
    tri(0, ringVertex(0, s + 1), ringVertex(0, s));
  // Each cell between two rings becomes two triangles wound like the fans at the poles; one shared
  // winding is what lets a single flip below correct the whole surface.
  for (int r = 0; r + 1 < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      tri(ringVertex(r, s), ringVertex(r, s + 1), ringVertex(r + 1, s + 1));
      tri(ringVertex(r, s), ringVertex(r + 1, s + 1), ringVertex(r + 1, s));
    }
  }
  for (int s = 0; s < segments; ++s)
    tri(ringVertex(rings - 1, s), ringVertex(rings - 1, s + 1), north);

  // Smooth normals: area-weighted face normals summed at each shared vertex.
  std::vector<glm::vec3> normals(count, glm::vec3(0));
  for (size_t t = 0; t < tris.size(); t += 3) {
    // The stored indices already include base, while placed and normals count from this surface's
    // own first vertex.
    const size_t a = tris[t] - base, b = tris[t + 1] - base, c = tris[t + 2] - base;
    const glm::vec3 n = glm::cross(placed[b] - placed[a], placed[c] - placed[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  // Which way is out depends on the handedness of `place` and of the surface.
  glm::vec3 centre(0);
  for (const glm::vec3& p : placed)
    centre += p;
  centre /= static_cast<float>(count);
  // On a closed surface this sum has the sign of the enclosed signed volume, so hollows in the
  // shape do not upset it. Negative means the triangles face inwards; their winding is then
  // swapped and the normals are negated to match.
  float outward = 0;
  for (size_t i = 0; i < count; ++i)
    outward += glm::dot(normals[i], placed[i] - centre);
  const bool flip = outward < 0;
  if (flip) {
    for (size_t t = 0; t < tris.size(); t += 3)
      std::swap(tris[t + 1], tris[t + 2]);
  }

  for (size_t i = 0; i < count; ++i) {
    const float length = glm::length(normals[i]);
    // Where the face normals cancel or have no area, a fixed direction avoids dividing by zero.
    glm::vec3 n = length > 0 ? normals[i] / length : glm::vec3(0, 0, 1);
    if (flip) n = -n;
    const VertexBones vb = bones(placed[i]);
    primitive.positions.push_back(placed[i]);
    primitive.normals.push_back(n);
    primitive.joints.push_back(glm::u16vec4(vb.a, vb.b, 0, 0));
    // The second bone counts only if it differs from the first and has weight: wb = 0.3 gives
    // (0.7, 0.3, 0, 0), otherwise the first bone takes everything.
    primitive.weights.push_back(vb.wb > 0 && vb.b != vb.a ? glm::vec4(1 - vb.wb, vb.wb, 0, 0)
                                                          : glm::vec4(1, 0, 0, 0));
  }
  primitive.indices.insert(primitive.indices.end(), tris.begin(), tris.end());
}

// The profile needs at least two points, since each sample is taken between a point and the one
// before it.
SurfaceFn revolve(std::vector<glm::vec2> profile) {
  // Arc length along the profile, so rings are spaced evenly over curves and straights.
  std::vector<float> along(profile.size(), 0);
  for (size_t i = 1; i < profile.size(); ++i)
    along[i] = along[i - 1] + glm::length(profile[i] - profile[i - 1]);
  const float total = along.back();
  return [profile = std::move(profile), along = std::move(along), total](float v, float u) {
    const float target = v * total;
    size_t i = 1;
    // Stops at the last segment at the latest, so rounding at v = 1 cannot run off the end. For
    // the profile (0, 0), (0, 3), (4, 0) the lengths are 0, 3, 8; v = 0.5 aims at 4, which is 0.2
    // along the second segment, at height 0.8 and radius 2.4.
    while (i + 1 < along.size() && along[i] < target)
      ++i;
    const float span = along[i] - along[i - 1];
    // A repeated profile point makes a segment of no length, and its start is used.
    const float t = span > 0 ? (target - along[i - 1]) / span : 0;
    const glm::vec2 p = glm::mix(profile[i - 1], profile[i], t);
    const float angle = 2 * glm::pi<float>() * u;
    return glm::vec3(p.y * std::cos(angle), p.x, p.y * std::sin(angle));
  };
}

// Indices are shifted by the vertices already present, so index 5 becomes 105 after 100 of them.
// Joint numbers are copied as they are, so a left-hand mesh must have its joints shifted
// beforehand; the material and colour of `into` stay.
void append(Primitive& into, const Primitive& other) {
  const size_t base = into.positions.size();
  if (base + other.positions.size() > 65535)
    throw std::length_error("hands mesh: too many vertices");
  into.positions.insert(into.positions.end(), other.positions.begin(), other.positions.end());
  into.normals.insert(into.normals.end(), other.normals.begin(), other.normals.end());
  into.joints.insert(into.joints.end(), other.joints.begin(), other.joints.end());
  into.weights.insert(into.weights.end(), other.weights.begin(), other.weights.end());
  for (uint16_t i : other.indices)
    into.indices.push_back(static_cast<uint16_t>(base + i));
}

}  // namespace hands
