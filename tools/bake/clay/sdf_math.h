// Small distance-field helpers shared by the shapes and the scene: smooth union and
// subtraction, and the distance to a cone with round ends in a shape's meridian plane.
#pragma once

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace clay {

// Union that grows a fillet of about k/4 where two fields meet, like clay pressed together.
inline float smoothUnion(float a, float b, float k) {
  // Fields a fillet apart do not blend (h would be 0): skip the division, the result is the same.
  float gap = k - std::fabs(a - b);
  if (k <= 0.0f || gap <= 0.0f) return std::min(a, b);
  float h = gap / k;
  return std::min(a, b) - h * h * k * 0.25f;
}

// a with b carved out of it, the edge of the hollow softened by k.
inline float smoothSubtract(float a, float b, float k) {
  return -smoothUnion(-a, b, k);
}

inline float smoothIntersect(float a, float b, float k) {
  return -smoothUnion(-a, -b, k);
}

// Sphere r1 centred at height 0, sphere r2 at height h, joined by the cone that touches both,
// in a shape's meridian plane. Exact for h > |r1 - r2|. The slope is worked out once.
struct RoundCone {
  RoundCone() = default;
  RoundCone(float r1, float r2, float h)
      : r1(r1),
        r2(r2),
        h(h),
        b((r1 - r2) / h),
        a(std::sqrt(std::max(1.0f - b * b, 0.0f))),
        ah(a * h) {}

  // q = (distance from the axis, height).
  float distance(glm::vec2 q) const {
    float along =
        glm::dot(q, glm::vec2(-b, a));  // 0 at the first tangent circle, a*h at the second
    if (along < 0.0f) return glm::length(q) - r1;
    if (along > ah) return glm::length(q - glm::vec2(0.0f, h)) - r2;
    return glm::dot(q, glm::vec2(a, b)) - r1;
  }

  float r1 = 1.0f, r2 = 1.0f, h = 1.0f;
  float b = 0.0f, a = 1.0f, ah = 1.0f;
};

inline float smoothStep(float edge0, float edge1, float x) {
  float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace clay
