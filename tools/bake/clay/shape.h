// The shapes a child rolls from modelling clay, as signed distance fields in the piece's own
// space: y is up, every shape is centred on its origin (its middle, not its base), elongated
// shapes run along y. Distances are world units before the piece's scale is applied.
//
// Some fields are exact distances (ball, disc, ring, bent roll without taper); the others are
// bounds close to exact, scaled down where they could overstep so that sphere tracing never
// jumps through a surface.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>

#include "tools/bake/clay/sdf_math.h"

namespace clay {

enum class ShapeKind {
  Ball,      // radius
  Egg,       // radii (x, y, z); egg > 0 makes the top end longer and more pointed
  Sausage,   // length end to end, radius in the middle, taper thins both ends
  Cone,      // height, radius of the flat base, tip = radius of the rounded tip
  Disc,      // radius, thickness: a pressed pancake lying flat
  Ring,      // radius of the ring's centre line, thickness = radius of the rolled tube
  Teardrop,  // length, radius of the round body at the bottom, tip = radius of the point
  Bent,      // a sausage bent into an arch in the x-y plane: length along the arc, bend degrees
  Twist,     // two rolls of radius/2 twisted round each other: length, radius, turns
};

struct Shape {
  ShapeKind kind = ShapeKind::Ball;
  float radius = 0.5f;
  glm::vec3 radii{0.4f, 0.5f, 0.4f};
  float length = 1.2f;
  float height = 1.0f;
  float thickness = 0.16f;
  float taper = 0.25f;
  float egg = 0.2f;
  float tip = 0.08f;
  float bend = 90.0f;
  float turns = 2.0f;
};

// A distance and the share of the piece's second colour there (only the twist has one).
struct ShapeSample {
  float distance = 0.0f;
  float second = 0.0f;
};

float shapeDistance(const Shape& shape, const glm::vec3& p);
ShapeSample shapeSample(const Shape& shape, const glm::vec3& p);

// A shape with the numbers its field needs that do not depend on the point worked out once,
// for the millions of queries a picture makes. shapeDistance and shapeSample go through it too,
// so both give the same bits.
struct ShapeField {
  Shape shape;
  // Egg: the upper (0) and lower (1) halves' radii, their squares and their smallest.
  glm::vec3 eggRadii[2]{};
  glm::vec3 eggSquares[2]{};
  float eggSmallest[2]{};
  // Sausage, bent roll (its straight form too), twist.
  float half = 0.0f;  // sausage: half the axis; bent: half the arch angle; twist: half the run
  float endRadius = 0.0f;
  float taper = 0.0f;  // clamped
  float safety = 1.0f;
  bool straight = false;  // a bent roll with no bend: a sausage lying along x
  float centreY = 0.0f, archRadius = 0.0f;
  float strand = 0.0f, strandOffset = 0.0f, omega = 0.0f, seam = 0.0f;
  // Cone, teardrop: the meridian's round cone and the height of its base sphere's centre.
  RoundCone cone;
  float base = 0.0f;
  float edge = 0.0f;  // cone: the soft base edge; disc: the rim's rounding; twist: the fillet
  glm::vec2 discReach{0.0f};
};

ShapeField prepareShape(const Shape& shape);
float fieldDistance(const ShapeField& field, const glm::vec3& p);
ShapeSample fieldSample(const ShapeField& field, const glm::vec3& p);
// Radius of a sphere about the origin that holds the whole shape.
float shapeBoundRadius(const Shape& shape);

const char* shapeKindName(ShapeKind kind);
// False when `name` is not a shape kind.
bool shapeKindFromName(const std::string& name, ShapeKind& kind);

}  // namespace clay
