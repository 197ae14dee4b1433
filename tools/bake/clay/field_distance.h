// The fields of the shapes, inline: a picture asks for hundreds of millions of them, and
// the scene's loop over its pieces runs faster with them in it than with a call per piece.
// fieldDistance and fieldSample (shape.h) are these same functions.
#pragma once

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "tools/bake/clay/sdf_math.h"
#include "tools/bake/clay/shape.h"

namespace clay {

namespace fields {

// Fields that are bounds rather than exact distances are scaled by this so a march never
// oversteps where the bound's gradient exceeds 1.
constexpr float kBoundSafety = 0.9f;

// A capsule whose radius falls off quadratically from the middle towards the ends, the way a
// rolled sausage of clay is thinner at its ends. `taper` is already clamped to 0 … 0.9.
inline float taperedRoll(float radius, float taper, float t) {
  return radius * (1.0f - taper * t * t);
}

inline float ballDistance(const ShapeField& f, glm::vec3 p) {
  return glm::length(p) - f.shape.radius;
}

// An ellipsoid whose upper half is stretched by (1 + egg) and lower half squashed by (1 - egg):
// both halves agree at the equator, so the egg is smooth there.
inline float eggDistance(const ShapeField& f, glm::vec3 p) {
  const int half = p.y > 0.0f ? 0 : 1;
  const glm::vec3& r = f.eggRadii[half];
  float k0 = glm::length(p / r);
  // Inside, the outside formula changes too fast; scaling by the smallest radius is a bound.
  if (k0 < 1.0f) return (k0 - 1.0f) * f.eggSmallest[half];
  float k1 = glm::length(p / f.eggSquares[half]);
  return k0 * (k0 - 1.0f) / k1 * kBoundSafety;
}

inline float sausageDistance(const ShapeField& f, glm::vec3 p) {
  if (f.half <= 0.0f) return glm::length(p) - f.endRadius;
  float t = std::clamp(p.y / f.half, -1.0f, 1.0f);
  float d =
      glm::length(p - glm::vec3(0.0f, t * f.half, 0.0f)) - taperedRoll(f.shape.radius, f.taper, t);
  return d * f.safety;
}

// A round cone from a base sphere to the tip sphere, cut flat at the bottom with a soft edge.
inline float coneDistance(const ShapeField& f, glm::vec3 p) {
  glm::vec2 q(glm::length(glm::vec2(p.x, p.z)), p.y - f.base);
  float d = f.cone.distance(q);
  return smoothIntersect(d, -q.y, f.edge);
}

inline float discDistance(const ShapeField& f, glm::vec3 p) {
  glm::vec2 q(glm::length(glm::vec2(p.x, p.z)) - f.discReach.x, std::fabs(p.y) - f.discReach.y);
  return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - f.edge;
}

inline float ringDistance(const ShapeField& f, glm::vec3 p) {
  glm::vec2 q(glm::length(glm::vec2(p.x, p.z)) - f.shape.radius, p.y);
  return glm::length(q) - f.shape.thickness;
}

inline float teardropDistance(const ShapeField& f, glm::vec3 p) {
  glm::vec2 q(glm::length(glm::vec2(p.x, p.z)), p.y - f.base);
  return f.cone.distance(q);
}

inline float bentDistance(const ShapeField& f, glm::vec3 p) {
  if (f.straight) return sausageDistance(f, glm::vec3(p.y, -p.x, p.z));  // lying along x
  glm::vec3 q = p - glm::vec3(0.0f, f.centreY, 0.0f);
  float phi = std::clamp(std::atan2(q.x, q.y), -f.half, f.half);
  glm::vec3 axisPoint(f.archRadius * std::sin(phi), f.archRadius * std::cos(phi), 0.0f);
  float d = glm::length(q - axisPoint) - taperedRoll(f.shape.radius, f.taper, phi / f.half);
  return d * f.safety;
}

inline ShapeSample twistSample(const ShapeField& f, glm::vec3 p) {
  float y = std::clamp(p.y, -f.half, f.half);
  float angle = f.omega * y;
  float c = std::cos(angle), sn = std::sin(angle);
  float u = c * p.x + sn * p.z;
  float v = -sn * p.x + c * p.z;
  float dy = p.y - y;
  const float offset = f.strandOffset, strand = f.strand;
  float d1 = std::sqrt((u - offset) * (u - offset) + dy * dy + v * v) - strand;
  float d2 = std::sqrt((u + offset) * (u + offset) + dy * dy + v * v) - strand;
  ShapeSample sample;
  sample.distance = smoothUnion(d1, d2, f.edge) * f.safety * kBoundSafety;
  sample.second = smoothStep(-f.seam, f.seam, d1 - d2);
  return sample;
}

}  // namespace fields

[[gnu::always_inline]] inline float distanceToField(const ShapeField& field, const glm::vec3& p) {
  switch (field.shape.kind) {
    case ShapeKind::Ball:
      return fields::ballDistance(field, p);
    case ShapeKind::Egg:
      return fields::eggDistance(field, p);
    case ShapeKind::Sausage:
      return fields::sausageDistance(field, p);
    case ShapeKind::Cone:
      return fields::coneDistance(field, p);
    case ShapeKind::Disc:
      return fields::discDistance(field, p);
    case ShapeKind::Ring:
      return fields::ringDistance(field, p);
    case ShapeKind::Teardrop:
      return fields::teardropDistance(field, p);
    case ShapeKind::Bent:
      return fields::bentDistance(field, p);
    case ShapeKind::Twist:
      return fields::twistSample(field, p).distance;
  }
  return fields::ballDistance(field, p);
}

inline ShapeSample sampleField(const ShapeField& field, const glm::vec3& p) {
  if (field.shape.kind == ShapeKind::Twist) return fields::twistSample(field, p);
  return ShapeSample{distanceToField(field, p), 0.0f};
}

}  // namespace clay
