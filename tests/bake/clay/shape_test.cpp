// Distances of every clay shape at points whose answer is known, and the two properties the
// ray marcher relies on: the surface lies inside the bound, and no field oversteps.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>

#include "tools/bake/clay/contact_sheet.h"
#include "tools/bake/clay/noise.h"
#include "tools/bake/clay/shape.h"

namespace clay {
namespace {

// Fields not set by the caller keep Shape's defaults, so each builder below sets the ones its
// expected distances depend on.
Shape make(ShapeKind kind) {
  Shape s;
  s.kind = kind;
  return s;
}

// Expected distances are signed: negative inside the clay, zero on its surface, positive outside.
struct DistanceCase {
  const char* what;
  Shape shape;
  glm::vec3 point;
  float expected;
};

Shape ball() {
  Shape s = make(ShapeKind::Ball);
  s.radius = 0.5f;
  return s;
}
// The egg term shifts height from bottom to top: 0.5 * (1 + 0.2) = 0.6 up and 0.5 * (1 - 0.2) =
// 0.4 down, which are the two ends KnownPoints probes.
Shape egg() {
  Shape s = make(ShapeKind::Egg);
  s.radii = {0.4f, 0.5f, 0.3f};
  s.egg = 0.2f;
  return s;
}
// The length includes the round ends: they reach y = 0.6, half of 1.2, so the inner axis stops at
// 0.4.
Shape capsule() {  // a sausage without taper is a capsule
  Shape s = make(ShapeKind::Sausage);
  s.length = 1.2f;
  s.radius = 0.2f;
  s.taper = 0.0f;
  return s;
}
Shape sausage() {
  Shape s = capsule();
  s.taper = 0.5f;
  return s;
}
Shape cone() {
  Shape s = make(ShapeKind::Cone);
  s.height = 1.0f;
  s.radius = 0.4f;
  s.tip = 0.05f;
  return s;
}
Shape disc() {
  Shape s = make(ShapeKind::Disc);
  s.radius = 0.6f;
  s.thickness = 0.2f;
  return s;
}
// Here thickness is the tube's own radius, so the outer edge lies at 0.5 + 0.1 = 0.6. For the disc
// it is the full height, and 0.2 puts the top at 0.1.
Shape ring() {
  Shape s = make(ShapeKind::Ring);
  s.radius = 0.5f;
  s.thickness = 0.1f;
  return s;
}
Shape teardrop() {
  Shape s = make(ShapeKind::Teardrop);
  s.length = 1.0f;
  s.radius = 0.3f;
  s.tip = 0.02f;
  return s;
}
Shape arch() {  // half a circle: length = pi * axis radius + both end caps
  Shape s = make(ShapeKind::Bent);
  s.radius = 0.1f;
  s.taper = 0.0f;
  s.bend = 180.0f;
  s.length = 3.14159265f * 0.5f + 0.2f;
  return s;
}
Shape twist() {
  Shape s = make(ShapeKind::Twist);
  s.length = 1.2f;
  s.radius = 0.185f;  // strands of 0.1, 0.085 off the axis
  s.turns = 2.0f;
  return s;
}

TEST(ShapeDistance, KnownPoints) {
  // The arch's axis then runs from y = -0.25 at its ends to 0.25 at its middle, and its top
  // surface is at 0.35.
  const float archCentre = -0.25f;  // circle of radius 0.5 centred so the arch's middle is 0
  const DistanceCase cases[] = {
      {"ball centre", ball(), {0, 0, 0}, -0.5f},
      {"ball surface", ball(), {0, 0.5f, 0}, 0.0f},
      {"ball outside", ball(), {0.3f, 0.4f, 0.0f}, 0.0f},
      {"ball far", ball(), {0, 0, 2}, 1.5f},
      {"egg pointed top", egg(), {0, 0.6f, 0}, 0.0f},
      {"egg blunt bottom", egg(), {0, -0.4f, 0}, 0.0f},
      {"egg side", egg(), {0.4f, 0, 0}, 0.0f},
      {"egg front", egg(), {0, 0, 0.3f}, 0.0f},
      {"capsule end", capsule(), {0, 0.6f, 0}, 0.0f},
      {"capsule side", capsule(), {0.2f, 0.1f, 0}, 0.0f},
      {"capsule axis", capsule(), {0, 0.3f, 0}, -0.2f},
      {"capsule beside", capsule(), {0.5f, 0, 0}, 0.3f},
      {"sausage end", sausage(), {0, 0.6f, 0}, 0.0f},
      {"sausage middle", sausage(), {0, 0, 0.2f}, 0.0f},
      {"cone tip", cone(), {0, 0.5f, 0}, 0.0f},
      {"cone base middle", cone(), {0, -0.5f, 0}, 0.0f},
      {"cone below base", cone(), {0, -0.8f, 0}, 0.3f},
      {"disc top", disc(), {0, 0.1f, 0}, 0.0f},
      {"disc rim", disc(), {0.6f, 0, 0}, 0.0f},
      {"disc above", disc(), {0.1f, 0.5f, 0}, 0.4f},
      {"ring tube", ring(), {0.5f, 0, 0}, -0.1f},
      {"ring outer edge", ring(), {0, 0, 0.6f}, 0.0f},
      {"ring hole", ring(), {0, 0, 0}, 0.4f},
      {"ring top", ring(), {0.5f, 0.1f, 0}, 0.0f},
      {"teardrop bottom", teardrop(), {0, -0.5f, 0}, 0.0f},
      {"teardrop point", teardrop(), {0, 0.5f, 0}, 0.0f},
      {"arch top", arch(), {0, 0.5f + archCentre + 0.1f, 0}, 0.0f},
      {"arch axis", arch(), {0, 0.5f + archCentre, 0}, -0.1f},
      {"arch end", arch(), {0.5f, archCentre, 0}, -0.1f},
      {"arch under the middle", arch(), {0, archCentre, 0}, 0.4f},
      {"twist strand outside", twist(), {0.185f, 0, 0}, 0.0f},
  };
  for (const DistanceCase& c : cases) {
    float d = shapeDistance(c.shape, c.point);
    // Bounds that are not exact may under-report far away, never at the surface.
    float tolerance = std::fabs(c.expected) > 0.2f ? 0.12f * std::fabs(c.expected) : 2e-3f;
    // Expected values beyond 0.2 may be off by 12 percent, 0.18 for the ball at 1.5. The capsule
    // axis at exactly -0.2 still gets the strict 0.002.
    EXPECT_NEAR(d, c.expected, tolerance) << c.what;
  }
}

// The second value of a sample is the share of the second colour: near 0 in the strand that
// crosses +x at mid-height, near 1 in the opposite one.
TEST(ShapeDistance, TwistStrandsCarryTheirColours) {
  Shape s = twist();
  EXPECT_LT(shapeSample(s, {0.085f, 0, 0}).second, 0.01f);
  EXPECT_GT(shapeSample(s, {-0.085f, 0, 0}).second, 0.99f);
  // A quarter of a turn further up the strands have swapped places.
  float quarterUp = (1.2f * 0.5f - 0.185f) * 2.0f / 2.0f / 4.0f;
  // Taking 0.185 off each end leaves 0.83 for two turns, so a quarter turn climbs 0.10375. There
  // the strand from +x has come round to +z.
  EXPECT_LT(shapeSample(s, {0, quarterUp, 0.085f}).second, 0.01f);
  EXPECT_EQ(shapeSample(ball(), {0, 0, 0}).second, 0.0f);
}

// A new shape kind must be added here to be covered by both the bound test and the overstep test.
const Shape kAllShapes[] = {ball(), egg(),  capsule(),  sausage(), cone(),
                            disc(), ring(), teardrop(), arch(),    twist()};

// Probes points on the bounding sphere itself. Each must be strictly outside the clay, so a
// surface that merely touches its bound fails too.
TEST(ShapeDistance, SurfaceLiesInsideTheBound) {
  for (const Shape& s : kAllShapes) {
    float bound = shapeBoundRadius(s);
    for (uint32_t i = 0; i < 2000; ++i) {
      glm::vec3 dir(latticeValue(i, 1, 0, 5) - 0.5f, latticeValue(i, 2, 0, 5) - 0.5f,
                    latticeValue(i, 3, 0, 5) - 0.5f);
      // A direction this short cannot be normalised reliably; a zero one would give NaN.
      if (glm::length(dir) < 1e-3f) continue;
      glm::vec3 p = glm::normalize(dir) * bound;
      ASSERT_GT(shapeDistance(s, p), 0.0f) << shapeKindName(s.kind) << " pokes out of its bound";
    }
  }
}

// A sphere tracer steps by the field's value; a field that changes faster than the distance
// it covers would step through thin clay. Checked near the clay, where steps are short.
TEST(ShapeDistance, FieldsNeverOverstep) {
  // Twice the radius takes 0.8 of the 0.9 length, so a strong taper has to fit into very little
  // axis.
  Shape fat = sausage();
  fat.length = 0.9f;
  fat.radius = 0.4f;
  fat.taper = 0.6f;
  // Keeps the arch's length, so about 1.571 of axis bent through 300 degrees curls to a radius
  // near 0.3, with the ends only 60 degrees apart.
  Shape bentTaper = arch();
  bentTaper.taper = 0.5f;
  bentTaper.bend = 300.0f;
  std::vector<Shape> shapes(std::begin(kAllShapes), std::end(kAllShapes));
  shapes.push_back(fat);
  shapes.push_back(bentTaper);
  for (const Shape& s : shapes) {
    float bound = shapeBoundRadius(s) * 1.3f;
    for (uint32_t i = 0; i < 60000; ++i) {
      glm::vec3 a =
          (glm::vec3(latticeValue(i, 0, 1, 9), latticeValue(i, 0, 2, 9), latticeValue(i, 0, 3, 9)) *
               2.0f -
           1.0f) *
          bound;
      // For lattice values from 0 to 1 each axis moves at most 0.01, so a step is no longer than
      // about 0.0173.
      glm::vec3 step =
          (glm::vec3(latticeValue(i, 1, 1, 9), latticeValue(i, 1, 2, 9), latticeValue(i, 1, 3, 9)) -
           0.5f) *
          0.02f;
      glm::vec3 b = a + step;
      // Only the far outside is skipped. Points inside the clay have negative distances and are
      // checked as well.
      if (shapeDistance(s, a) > 0.1f) continue;
      float change = std::fabs(shapeDistance(s, a) - shapeDistance(s, b));
      // The slack covers float rounding only: a step of 0.01 may change the field by 0.010011.
      ASSERT_LE(change, glm::length(step) * 1.001f + 1e-6f)
          << shapeKindName(s.kind) << " at " << a.x << "," << a.y << "," << a.z;
    }
  }
}

TEST(ShapeNames, RoundTripAndRejectUnknown) {
  const ShapeKind kinds[] = {ShapeKind::Ball,     ShapeKind::Egg,  ShapeKind::Sausage,
                             ShapeKind::Cone,     ShapeKind::Disc, ShapeKind::Ring,
                             ShapeKind::Teardrop, ShapeKind::Bent, ShapeKind::Twist};
  for (ShapeKind kind : kinds) {
    // Starts as a valid kind, so for every kind but Ball the comparison also proves that the
    // lookup wrote its result.
    ShapeKind back = ShapeKind::Ball;
    ASSERT_TRUE(shapeKindFromName(shapeKindName(kind), back));
    EXPECT_EQ(back, kind);
  }
  // A failed lookup must leave the output alone. Refusing "Ball" also pins down that names are
  // matched by case.
  ShapeKind unchanged = ShapeKind::Ring;
  EXPECT_FALSE(shapeKindFromName("Ball", unchanged));
  EXPECT_FALSE(shapeKindFromName("", unchanged));
  EXPECT_EQ(unchanged, ShapeKind::Ring);
}

}  // namespace
}  // namespace clay
