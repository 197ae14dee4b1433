// A triangle mesh with one material and skin weights (up to two bones a vertex), the way the
// hands are built before they are written as glTF primitives, and the surface builder the
// shapes of a hand are made with: a closed grid of rings between two pole vertices.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

namespace hands {

struct Primitive {
  std::string material;
  glm::vec4 color{1, 1, 1, 1};
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::u16vec4> joints;
  std::vector<glm::vec4> weights;
  std::vector<uint16_t> indices;
};

// A vertex's bones: `a` always, `b` with weight wb (a gets 1 - wb).
struct VertexBones {
  int a = 0;
  int b = 0;
  float wb = 0;
};

// A point of a closed surface for the parameters v (0 south pole .. 1 north pole) and
// u (0 .. 1 around); u = 1 is never asked, the grid wraps to u = 0.
using SurfaceFn = std::function<glm::vec3(float v, float u)>;
// Bones of a vertex from its position where the surface function put it.
using BonesFn = std::function<VertexBones(glm::vec3 p)>;

// Appends a closed surface of `rings` rings of `segments` vertices plus the two poles, placed
// by `place` (applied after `surface`, before bones are asked), with smooth normals of its own.
void addSurface(Primitive& primitive, int rings, int segments, const SurfaceFn& surface,
                const glm::mat4& place, const BonesFn& bones);

// The surface of revolution about +Y through a profile of (y, radius) points from the south
// pole (radius 0) to the north pole (radius 0); vertices are spread evenly along the profile.
SurfaceFn revolve(std::vector<glm::vec2> profile);

// Appends `other` (same material) to `into`.
void append(Primitive& into, const Primitive& other);

}  // namespace hands
