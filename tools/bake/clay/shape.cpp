#include "tools/bake/clay/shape.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "tools/bake/clay/sdf_math.h"

namespace clay {

namespace {

constexpr float kPi = 3.14159265358979f;
// Fields that are bounds rather than exact distances are scaled by this so a march never
// oversteps where the bound's gradient exceeds 1.
constexpr float kBoundSafety = 0.9f;

float ballDistance(const Shape& s, glm::vec3 p) {
  return glm::length(p) - s.radius;
}

// An ellipsoid whose upper half is stretched by (1 + egg) and lower half squashed by (1 - egg):
// both halves agree at the equator, so the egg is smooth there.
float eggDistance(const Shape& s, glm::vec3 p) {
  glm::vec3 r = s.radii;
  r.y *= p.y > 0.0f ? 1.0f + s.egg : 1.0f - s.egg;
  float k0 = glm::length(p / r);
  // Inside, the outside formula changes too fast; scaling by the smallest radius is a bound.
  if (k0 < 1.0f) return (k0 - 1.0f) * std::min(r.x, std::min(r.y, r.z));
  float k1 = glm::length(p / (r * r));
  return k0 * (k0 - 1.0f) / k1 * kBoundSafety;
}

// Half the distance between the end spheres' centres of a sausage and its end radius.
struct SausageAxis {
  float half = 0.0f;
  float endRadius = 0.0f;
};

SausageAxis sausageAxis(float length, float radius, float taper) {
  SausageAxis axis;
  axis.endRadius = radius * (1.0f - std::clamp(taper, 0.0f, 0.9f));
  axis.half = std::max(length * 0.5f - axis.endRadius, 0.0f);
  return axis;
}

// A capsule whose radius falls off quadratically from the middle towards the ends, the way a
// rolled sausage of clay is thinner at its ends.
float taperedRoll(float radius, float taper, float t) {
  return radius * (1.0f - std::clamp(taper, 0.0f, 0.9f) * t * t);
}

// The steepest the tapered radius gets along the axis bounds how far the field can overstep.
float taperSafety(float radius, float taper, float half) {
  if (taper <= 0.0f || half <= 0.0f) return 1.0f;
  float slope = 2.0f * radius * std::clamp(taper, 0.0f, 0.9f) / half;
  return 1.0f / std::sqrt(1.0f + slope * slope);
}

float sausageDistance(const Shape& s, glm::vec3 p) {
  SausageAxis axis = sausageAxis(s.length, s.radius, s.taper);
  if (axis.half <= 0.0f) return glm::length(p) - axis.endRadius;
  float t = std::clamp(p.y / axis.half, -1.0f, 1.0f);
  float d =
      glm::length(p - glm::vec3(0.0f, t * axis.half, 0.0f)) - taperedRoll(s.radius, s.taper, t);
  return d * taperSafety(s.radius, s.taper, axis.half);
}

// A round cone from a base sphere to the tip sphere, cut flat at the bottom with a soft edge.
float coneDistance(const Shape& s, glm::vec3 p) {
  float base = -s.height * 0.5f;
  float tip = std::clamp(s.tip, 0.01f, s.radius);
  float h = std::max(s.height - tip, (s.radius - tip) * 1.05f + 1e-4f);
  glm::vec2 q(glm::length(glm::vec2(p.x, p.z)), p.y - base);
  float d = roundConeDistance(q, s.radius, tip, h);
  return smoothIntersect(d, -q.y, s.radius * 0.25f);
}

float discDistance(const Shape& s, glm::vec3 p) {
  float round = s.thickness * 0.45f;  // nearly fully rounded rim, as a pressed ball leaves it
  glm::vec2 q(glm::length(glm::vec2(p.x, p.z)) - (s.radius - round),
              std::fabs(p.y) - (s.thickness * 0.5f - round));
  return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - round;
}

float ringDistance(const Shape& s, glm::vec3 p) {
  glm::vec2 q(glm::length(glm::vec2(p.x, p.z)) - s.radius, p.y);
  return glm::length(q) - s.thickness;
}

float teardropDistance(const Shape& s, glm::vec3 p) {
  float tip = std::clamp(s.tip, 0.005f, s.radius);
  float h = std::max(s.length - s.radius - tip, (s.radius - tip) * 1.05f + 1e-4f);
  float bodyY = -(s.radius + h + tip) * 0.5f + s.radius;
  glm::vec2 q(glm::length(glm::vec2(p.x, p.z)), p.y - bodyY);
  return roundConeDistance(q, s.radius, tip, h);
}

// Geometry of the arch: the circle its axis follows and the height that centres it.
struct Arch {
  float angle = 0.0f;   // radians
  float radius = 0.0f;  // of the axis circle
  float centreY = 0.0f;
  float endRadius = 0.0f;
};

Arch archOf(const Shape& s) {
  Arch arch;
  SausageAxis axis = sausageAxis(s.length, s.radius, s.taper);
  arch.endRadius = axis.endRadius;
  arch.angle = std::clamp(s.bend, 0.0f, 360.0f) * kPi / 180.0f;
  if (arch.angle < 1e-3f) return arch;
  arch.radius = 2.0f * axis.half / arch.angle;
  arch.centreY = -arch.radius * (1.0f + std::cos(std::min(arch.angle, kPi) * 0.5f)) * 0.5f;
  return arch;
}

float bentDistance(const Shape& s, glm::vec3 p) {
  Arch arch = archOf(s);
  if (arch.angle < 1e-3f) {  // a straight roll lying along x
    Shape straight = s;
    return sausageDistance(straight, glm::vec3(p.y, -p.x, p.z));
  }
  glm::vec3 q = p - glm::vec3(0.0f, arch.centreY, 0.0f);
  float half = arch.angle * 0.5f;
  float phi = std::clamp(std::atan2(q.x, q.y), -half, half);
  glm::vec3 axisPoint(arch.radius * std::sin(phi), arch.radius * std::cos(phi), 0.0f);
  float d = glm::length(q - axisPoint) - taperedRoll(s.radius, s.taper, phi / half);
  // The taper changes fastest per unit of travel on the inside of the bend, one tube radius
  // in from the tube; deeper inside, far from the clay, the field may overstep a little.
  float inner = std::max(arch.radius - 2.0f * s.radius, arch.radius * 0.3f);
  return d * taperSafety(s.radius, s.taper, inner * half);
}

ShapeSample twistSample(const Shape& s, glm::vec3 p) {
  float strand = s.radius / 1.85f;  // two strands pressed a little into each other
  float offset = strand * 0.85f;
  float half = std::max(s.length * 0.5f - s.radius, 0.0f);
  float omega = half > 0.0f ? s.turns * 2.0f * kPi / (2.0f * half) : 0.0f;
  float y = std::clamp(p.y, -half, half);
  float angle = omega * y;
  float c = std::cos(angle), sn = std::sin(angle);
  float u = c * p.x + sn * p.z;
  float v = -sn * p.x + c * p.z;
  float dy = p.y - y;
  float d1 = std::sqrt((u - offset) * (u - offset) + dy * dy + v * v) - strand;
  float d2 = std::sqrt((u + offset) * (u + offset) + dy * dy + v * v) - strand;
  // The twist shears space, so distances shrink by the helix's slope.
  float slope = 1.0f / std::sqrt(1.0f + omega * omega * offset * offset);
  ShapeSample sample;
  sample.distance = smoothUnion(d1, d2, strand * 0.3f) * slope * kBoundSafety;
  float edge = strand * 0.05f;
  sample.second = smoothStep(-edge, edge, d1 - d2);
  return sample;
}

}  // namespace

ShapeSample shapeSample(const Shape& shape, const glm::vec3& p) {
  if (shape.kind == ShapeKind::Twist) return twistSample(shape, p);
  return ShapeSample{shapeDistance(shape, p), 0.0f};
}

float shapeDistance(const Shape& shape, const glm::vec3& p) {
  switch (shape.kind) {
    case ShapeKind::Ball:
      return ballDistance(shape, p);
    case ShapeKind::Egg:
      return eggDistance(shape, p);
    case ShapeKind::Sausage:
      return sausageDistance(shape, p);
    case ShapeKind::Cone:
      return coneDistance(shape, p);
    case ShapeKind::Disc:
      return discDistance(shape, p);
    case ShapeKind::Ring:
      return ringDistance(shape, p);
    case ShapeKind::Teardrop:
      return teardropDistance(shape, p);
    case ShapeKind::Bent:
      return bentDistance(shape, p);
    case ShapeKind::Twist:
      return twistSample(shape, p).distance;
  }
  return ballDistance(shape, p);
}

float shapeBoundRadius(const Shape& s) {
  float r = s.radius;
  switch (s.kind) {
    case ShapeKind::Ball:
      r = s.radius;
      break;
    case ShapeKind::Egg:
      r = std::max({s.radii.x, s.radii.y * (1.0f + std::fabs(s.egg)), s.radii.z});
      break;
    case ShapeKind::Sausage:
      r = sausageAxis(s.length, s.radius, s.taper).half + s.radius;
      break;
    case ShapeKind::Cone:
      r = std::sqrt(s.height * s.height * 0.25f + s.radius * s.radius);
      break;
    case ShapeKind::Disc:
      r = std::sqrt(s.radius * s.radius + s.thickness * s.thickness * 0.25f);
      break;
    case ShapeKind::Ring:
      r = s.radius + s.thickness;
      break;
    case ShapeKind::Teardrop:
      r = std::max(s.length * 0.5f, s.radius) + s.radius * 0.1f;
      break;
    case ShapeKind::Bent: {
      Arch arch = archOf(s);
      float straight = sausageAxis(s.length, s.radius, s.taper).half;
      r = (arch.angle < 1e-3f ? straight : arch.radius + std::fabs(arch.centreY)) + s.radius;
      break;
    }
    case ShapeKind::Twist:
      r = s.length * 0.5f + s.radius;
      break;
  }
  return r * 1.02f + 1e-3f;
}

namespace {
struct KindName {
  ShapeKind kind;
  const char* name;
};
constexpr KindName kKindNames[] = {
    {ShapeKind::Ball, "ball"},         {ShapeKind::Egg, "egg"},   {ShapeKind::Sausage, "sausage"},
    {ShapeKind::Cone, "cone"},         {ShapeKind::Disc, "disc"}, {ShapeKind::Ring, "ring"},
    {ShapeKind::Teardrop, "teardrop"}, {ShapeKind::Bent, "bent"}, {ShapeKind::Twist, "twist"},
};
}  // namespace

const char* shapeKindName(ShapeKind kind) {
  for (const KindName& entry : kKindNames)
    if (entry.kind == kind) return entry.name;
  return "ball";
}

bool shapeKindFromName(const std::string& name, ShapeKind& kind) {
  for (const KindName& entry : kKindNames) {
    if (name == entry.name) {
      kind = entry.kind;
      return true;
    }
  }
  return false;
}

}  // namespace clay
