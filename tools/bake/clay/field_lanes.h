// The shapes' fields (field_distance.h) for four points at once. Each is the scalar field's
// sequence of operations lane by lane: where the scalar code branches on the point, both sides
// are worked out and each lane keeps its own; branches on the shape alone stay branches.
#pragma once

#include "tools/bake/clay/field_distance.h"
#include "tools/bake/clay/lanes.h"

namespace clay {

namespace lanes {

// Four lanes of a rounded minimum: where a and b differ by less than k, the result dips below the
// nearer one. With a = 0.10, b = 0.12 and k = 0.04, gap is 0.02, h is 0.5 and the result is 0.10 -
// 0.0025 = 0.0975. A k of 0 returns before the division by k.
inline F4 smoothUnion(F4 a, F4 b, float k) {
  F4 nearest = min(a, b);
  if (k <= 0.0f) return nearest;
  F4 gap = k - abs(a - b);
  F4 h = gap / k;
  // h is squared, so a lane with a negative gap would be lowered as well; the select keeps the
  // plain minimum there.
  return select(gap <= 0.0f, nearest, nearest - h * h * k * 0.25f);
}

// Without rounding this is max(a, -b), written as a negated union so both share one blend.
inline F4 smoothSubtract(F4 a, F4 b, float k) {
  return -smoothUnion(-a, b, k);
}

// All three distances are worked out, then `along` picks one per lane. Both comparisons are
// strict, so a lane exactly on a limit takes the side.
inline F4 roundConeDistance(const RoundCone& cone, F4 qx, F4 qy) {
  F4 along = qx * -cone.b + qy * cone.a;
  F4 first = length(qx, qy) - cone.r1;
  F4 second = length(qx - 0.0f, qy - cone.h) - cone.r2;
  F4 side = (qx * cone.a + qy * cone.b) - cone.r1;
  return select(along < 0.0f, first, select(along > cone.ah, second, side));
}

// For radius 0.2 and taper 0.3 this gives 0.2 at t = 0 and 0.14 at t = -1 or 1.
inline F4 taperedRoll(float radius, float taper, F4 t) {
  return radius * (1.0f - taper * t * t);
}

inline F4 sausageDistance(const ShapeField& f, const V3& p) {
  // Tested first because the next step divides by half; this case is a plain ball and is not
  // scaled by safety.
  if (f.half <= 0.0f) return length(p) - f.endRadius;
  F4 t = clamp(p.y / f.half, splat(-1.0f), splat(1.0f));
  V3 axis{p.x - 0.0f, p.y - t * f.half, p.z - 0.0f};
  F4 d = length(axis) - taperedRoll(f.shape.radius, f.taper, t);
  return d * f.safety;
}

inline F4 eggDistance(const ShapeField& f, const V3& p) {
  M4 upper = p.y > 0.0f;
  V3 r{select(upper, splat(f.eggRadii[0].x), splat(f.eggRadii[1].x)),
       select(upper, splat(f.eggRadii[0].y), splat(f.eggRadii[1].y)),
       select(upper, splat(f.eggRadii[0].z), splat(f.eggRadii[1].z))};
  V3 r2{select(upper, splat(f.eggSquares[0].x), splat(f.eggSquares[1].x)),
        select(upper, splat(f.eggSquares[0].y), splat(f.eggSquares[1].y)),
        select(upper, splat(f.eggSquares[0].z), splat(f.eggSquares[1].z))};
  F4 smallest = select(upper, splat(f.eggSmallest[0]), splat(f.eggSmallest[1]));
  F4 k0 = length(V3{p.x / r.x, p.y / r.y, p.z / r.z});
  F4 k1 = length(V3{p.x / r2.x, p.y / r2.y, p.z / r2.z});
  F4 inside = (k0 - 1.0f) * smallest;
  F4 outside = k0 * (k0 - 1.0f) / k1 * fields::kBoundSafety;
  // At the centre k0 and k1 are both 0, so outside is NaN in that lane; k0 < 1 picks inside there.
  return select(k0 < 1.0f, inside, outside);
}

inline F4 bentDistance(const ShapeField& f, const V3& p) {
  if (f.straight) return sausageDistance(f, V3{p.y, -p.x, p.z});
  V3 q{p.x - 0.0f, p.y - f.centreY, p.z - 0.0f};
  // atan2 gets x before y, so the angle is measured from the +y axis and is 0 at the top of the
  // arch.
  F4 angle{std::atan2(q.x[0], q.y[0]), std::atan2(q.x[1], q.y[1]), std::atan2(q.x[2], q.y[2]),
           std::atan2(q.x[3], q.y[3])};
  F4 phi = clamp(angle, splat(-f.half), splat(f.half));
  F4 ax = f.archRadius * each(phi, [](float v) { return std::sin(v); });
  F4 ay = f.archRadius * each(phi, [](float v) { return std::cos(v); });
  F4 d = length(V3{q.x - ax, q.y - ay, q.z - 0.0f}) -
         taperedRoll(f.shape.radius, f.taper, phi / f.half);
  return d * f.safety;
}

// Turns each point back by the twist at its height, so the strands sit at u = offset and u =
// -offset. Only the distance is returned; the mix of the two colours comes from
// fields::twistSample.
inline F4 twistDistance(const ShapeField& f, const V3& p) {
  F4 y = clamp(p.y, splat(-f.half), splat(f.half));
  F4 angle = f.omega * y;
  F4 c = each(angle, [](float v) { return std::cos(v); });
  F4 sn = each(angle, [](float v) { return std::sin(v); });
  F4 u = c * p.x + sn * p.z;
  F4 v = -sn * p.x + c * p.z;
  F4 dy = p.y - y;
  const float offset = f.strandOffset, strand = f.strand;
  F4 d1 = sqrt((u - offset) * (u - offset) + dy * dy + v * v) - strand;
  F4 d2 = sqrt((u + offset) * (u + offset) + dy * dy + v * v) - strand;
  return smoothUnion(d1, d2, f.edge) * f.safety * fields::kBoundSafety;
}

// All four points belong to one shape, so a single switch serves every lane.
[[gnu::always_inline]] inline F4 distanceToField(const ShapeField& f, const V3& p) {
  switch (f.shape.kind) {
    case ShapeKind::Ball:
      return length(p) - f.shape.radius;
    case ShapeKind::Egg:
      return eggDistance(f, p);
    case ShapeKind::Sausage:
      return sausageDistance(f, p);
    case ShapeKind::Cone: {
      F4 qx = length(p.x, p.z), qy = p.y - f.base;
      F4 d = roundConeDistance(f.cone, qx, qy);
      // A smoothed max(d, -qy): below the base qy is negative, so -qy wins and the point counts as
      // outside.
      return -smoothUnion(-d, qy, f.edge);
    }
    case ShapeKind::Disc: {
      F4 qx = length(p.x, p.z) - f.discReach.x, qy = abs(p.y) - f.discReach.y;
      F4 zero = splat(0.0f);
      return length(max(qx, zero), max(qy, zero)) + min(max(qx, qy), zero) - f.edge;
    }
    case ShapeKind::Ring: {
      F4 qx = length(p.x, p.z) - f.shape.radius;
      return length(qx, p.y) - f.shape.thickness;
    }
    case ShapeKind::Teardrop:
      return roundConeDistance(f.cone, length(p.x, p.z), p.y - f.base);
    case ShapeKind::Bent:
      return bentDistance(f, p);
    case ShapeKind::Twist:
      return twistDistance(f, p);
  }
  return length(p) - f.shape.radius;
}

}  // namespace lanes

}  // namespace clay
