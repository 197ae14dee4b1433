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
// rolled sausage of clay is thinner at its ends. `taper` is already clamped to 0 … 0.9.
float taperedRoll(float radius, float taper, float t) {
  return radius * (1.0f - taper * t * t);
}

// The steepest the tapered radius gets along the axis bounds how far the field can overstep.
float taperSafety(float radius, float taper, float half) {
  if (taper <= 0.0f || half <= 0.0f) return 1.0f;
  float slope = 2.0f * radius * std::clamp(taper, 0.0f, 0.9f) / half;
  return 1.0f / std::sqrt(1.0f + slope * slope);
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

// The sausage's numbers; the straight bent roll uses them too.
void prepareSausage(const Shape& s, ShapeField& f) {
  SausageAxis axis = sausageAxis(s.length, s.radius, s.taper);
  f.half = axis.half;
  f.endRadius = axis.endRadius;
  f.taper = std::clamp(s.taper, 0.0f, 0.9f);
  f.safety = taperSafety(s.radius, s.taper, axis.half);
}

float ballDistance(const ShapeField& f, glm::vec3 p) {
  return glm::length(p) - f.shape.radius;
}

// An ellipsoid whose upper half is stretched by (1 + egg) and lower half squashed by (1 - egg):
// both halves agree at the equator, so the egg is smooth there.
float eggDistance(const ShapeField& f, glm::vec3 p) {
  const int half = p.y > 0.0f ? 0 : 1;
  const glm::vec3& r = f.eggRadii[half];
  float k0 = glm::length(p / r);
  // Inside, the outside formula changes too fast; scaling by the smallest radius is a bound.
  if (k0 < 1.0f) return (k0 - 1.0f) * f.eggSmallest[half];
  float k1 = glm::length(p / f.eggSquares[half]);
  return k0 * (k0 - 1.0f) / k1 * kBoundSafety;
}

float sausageDistance(const ShapeField& f, glm::vec3 p) {
  if (f.half <= 0.0f) return glm::length(p) - f.endRadius;
  float t = std::clamp(p.y / f.half, -1.0f, 1.0f);
  float d =
      glm::length(p - glm::vec3(0.0f, t * f.half, 0.0f)) - taperedRoll(f.shape.radius, f.taper, t);
  return d * f.safety;
}

// A round cone from a base sphere to the tip sphere, cut flat at the bottom with a soft edge.
float coneDistance(const ShapeField& f, glm::vec3 p) {
  glm::vec2 q(glm::length(glm::vec2(p.x, p.z)), p.y - f.base);
  float d = f.cone.distance(q);
  return smoothIntersect(d, -q.y, f.edge);
}

float discDistance(const ShapeField& f, glm::vec3 p) {
  glm::vec2 q(glm::length(glm::vec2(p.x, p.z)) - f.discReach.x, std::fabs(p.y) - f.discReach.y);
  return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - f.edge;
}

float ringDistance(const ShapeField& f, glm::vec3 p) {
  glm::vec2 q(glm::length(glm::vec2(p.x, p.z)) - f.shape.radius, p.y);
  return glm::length(q) - f.shape.thickness;
}

float teardropDistance(const ShapeField& f, glm::vec3 p) {
  glm::vec2 q(glm::length(glm::vec2(p.x, p.z)), p.y - f.base);
  return f.cone.distance(q);
}

float bentDistance(const ShapeField& f, glm::vec3 p) {
  if (f.straight) return sausageDistance(f, glm::vec3(p.y, -p.x, p.z));  // lying along x
  glm::vec3 q = p - glm::vec3(0.0f, f.centreY, 0.0f);
  float phi = std::clamp(std::atan2(q.x, q.y), -f.half, f.half);
  glm::vec3 axisPoint(f.archRadius * std::sin(phi), f.archRadius * std::cos(phi), 0.0f);
  float d = glm::length(q - axisPoint) - taperedRoll(f.shape.radius, f.taper, phi / f.half);
  return d * f.safety;
}

ShapeSample twistSample(const ShapeField& f, glm::vec3 p) {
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

}  // namespace

ShapeField prepareShape(const Shape& s) {
  ShapeField f;
  f.shape = s;
  switch (s.kind) {
    case ShapeKind::Ball:
    case ShapeKind::Ring:
      break;
    case ShapeKind::Egg:
      for (int half = 0; half < 2; ++half) {
        glm::vec3 r = s.radii;
        r.y *= half == 0 ? 1.0f + s.egg : 1.0f - s.egg;
        f.eggRadii[half] = r;
        f.eggSquares[half] = r * r;
        f.eggSmallest[half] = std::min(r.x, std::min(r.y, r.z));
      }
      break;
    case ShapeKind::Sausage:
      prepareSausage(s, f);
      break;
    case ShapeKind::Cone: {
      f.base = -s.height * 0.5f;
      float tip = std::clamp(s.tip, 0.01f, s.radius);
      float h = std::max(s.height - tip, (s.radius - tip) * 1.05f + 1e-4f);
      f.cone = RoundCone(s.radius, tip, h);
      f.edge = s.radius * 0.25f;
      break;
    }
    case ShapeKind::Disc: {
      float round = s.thickness * 0.45f;  // nearly fully rounded rim, as a pressed ball leaves it
      f.discReach = glm::vec2(s.radius - round, s.thickness * 0.5f - round);
      f.edge = round;
      break;
    }
    case ShapeKind::Teardrop: {
      float tip = std::clamp(s.tip, 0.005f, s.radius);
      float h = std::max(s.length - s.radius - tip, (s.radius - tip) * 1.05f + 1e-4f);
      f.base = -(s.radius + h + tip) * 0.5f + s.radius;
      f.cone = RoundCone(s.radius, tip, h);
      break;
    }
    case ShapeKind::Bent: {
      Arch arch = archOf(s);
      if (arch.angle < 1e-3f) {
        f.straight = true;
        prepareSausage(s, f);
        break;
      }
      f.centreY = arch.centreY;
      f.archRadius = arch.radius;
      f.half = arch.angle * 0.5f;
      f.taper = std::clamp(s.taper, 0.0f, 0.9f);
      // The taper changes fastest per unit of travel on the inside of the bend, one tube radius
      // in from the tube; deeper inside, far from the clay, the field may overstep a little.
      float inner = std::max(arch.radius - 2.0f * s.radius, arch.radius * 0.3f);
      f.safety = taperSafety(s.radius, s.taper, inner * f.half);
      break;
    }
    case ShapeKind::Twist: {
      f.strand = s.radius / 1.85f;  // two strands pressed a little into each other
      f.strandOffset = f.strand * 0.85f;
      f.half = std::max(s.length * 0.5f - s.radius, 0.0f);
      f.omega = f.half > 0.0f ? s.turns * 2.0f * kPi / (2.0f * f.half) : 0.0f;
      // The twist shears space, so distances shrink by the helix's slope.
      f.safety = 1.0f / std::sqrt(1.0f + f.omega * f.omega * f.strandOffset * f.strandOffset);
      f.edge = f.strand * 0.3f;
      f.seam = f.strand * 0.05f;
      break;
    }
  }
  return f;
}

ShapeSample fieldSample(const ShapeField& field, const glm::vec3& p) {
  if (field.shape.kind == ShapeKind::Twist) return twistSample(field, p);
  return ShapeSample{fieldDistance(field, p), 0.0f};
}

float fieldDistance(const ShapeField& field, const glm::vec3& p) {
  switch (field.shape.kind) {
    case ShapeKind::Ball:
      return ballDistance(field, p);
    case ShapeKind::Egg:
      return eggDistance(field, p);
    case ShapeKind::Sausage:
      return sausageDistance(field, p);
    case ShapeKind::Cone:
      return coneDistance(field, p);
    case ShapeKind::Disc:
      return discDistance(field, p);
    case ShapeKind::Ring:
      return ringDistance(field, p);
    case ShapeKind::Teardrop:
      return teardropDistance(field, p);
    case ShapeKind::Bent:
      return bentDistance(field, p);
    case ShapeKind::Twist:
      return twistSample(field, p).distance;
  }
  return ballDistance(field, p);
}

ShapeSample shapeSample(const Shape& shape, const glm::vec3& p) {
  return fieldSample(prepareShape(shape), p);
}

float shapeDistance(const Shape& shape, const glm::vec3& p) {
  return fieldDistance(prepareShape(shape), p);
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
