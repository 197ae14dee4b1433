#include "tools/bake/clay/shape.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "tools/bake/clay/field_distance.h"
#include "tools/bake/clay/sdf_math.h"

namespace clay {

namespace {

constexpr float kPi = 3.14159265358979f;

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
  return sampleField(field, p);
}

float fieldDistance(const ShapeField& field, const glm::vec3& p) {
  return distanceToField(field, p);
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
