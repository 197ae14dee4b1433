/*
 * Flattens a figure and its pose into pieces with inverse transforms and bounding spheres, and
 * answers distance and colour queries on them. piecesOnRay() and piecesNear() first pick
 * candidates by their spheres; distance(), distance4() and surface() then fold that list from
 * front to back. The lists must stay in figure order, because a carving piece cuts only what came
 * before it. After the constructor the queries are const and write only to their out parameters.
 * Piece i sits in lane i % 4 of bounds[i / 4].
 */
#include "tools/bake/clay/scene.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>
#include <limits>

#include "tools/bake/clay/field_distance.h"
#include "tools/bake/clay/field_lanes.h"
#include "tools/bake/clay/noise.h"
#include "tools/bake/clay/sdf_math.h"

namespace clay {

namespace {

// An affine map of figure space: p -> linear * p + offset, with bounds on how much it can
// stretch or shrink a length (products of rotations and axis scales).
struct Affine {
  glm::mat3 linear{1.0f};
  glm::vec3 offset{0.0f};
  float minScale = 1.0f;
  float maxScale = 1.0f;
};

// The map that applies inner first and outer second. The products of the scales are bounds, not
// exact values, since the two may stretch along different axes.
Affine compose(const Affine& outer, const Affine& inner) {
  Affine out;
  out.linear = outer.linear * inner.linear;
  out.offset = outer.linear * inner.offset + outer.offset;
  out.minScale = outer.minScale * inner.minScale;
  out.maxScale = outer.maxScale * inner.maxScale;
  return out;
}

// glm::rotate multiplies on the right, so the matrix is Z * Y * X and a point turns about x first,
// then y, then z.
glm::mat3 rotationXyz(const glm::vec3& degrees) {
  glm::mat4 m(1.0f);
  m = glm::rotate(m, glm::radians(degrees.z), glm::vec3(0, 0, 1));
  m = glm::rotate(m, glm::radians(degrees.y), glm::vec3(0, 1, 0));
  m = glm::rotate(m, glm::radians(degrees.x), glm::vec3(1, 0, 0));
  return glm::mat3(m);
}

// Scales along the piece's own axes before rotating. A negative scale mirrors, so lengths use its
// absolute value. No axis may be 0, as the constructor inverts this matrix.
Affine rotateScale(const glm::vec3& rotation, const glm::vec3& scale) {
  Affine a;
  glm::vec3 s = glm::abs(scale);
  a.linear = rotationXyz(rotation) * glm::mat3(glm::vec3(scale.x, 0, 0), glm::vec3(0, scale.y, 0),
                                               glm::vec3(0, 0, scale.z));
  a.minScale = std::min({s.x, s.y, s.z});
  a.maxScale = std::max({s.x, s.y, s.z});
  return a;
}

Affine pieceTransform(const Piece& piece) {
  Affine a = rotateScale(piece.rotation, piece.scale);
  a.offset = piece.position;
  return a;
}

Affine poseTransform(const PoseChange& change) {
  Affine a = rotateScale(change.rotation, change.scale);
  // Chosen so that the pivot itself lands on pivot + translation, whatever the rotation and scale.
  a.offset = change.pivot + change.translation - a.linear * change.pivot;
  return a;
}

// The pose changes that reach a piece in `group`, innermost group first.
Affine poseFor(const std::string& group, const Pose& pose) {
  Affine total;
  std::string path = group;
  // For "body/arm/hand" this looks up "body/arm/hand", "body/arm" and "body" in turn, each applied
  // outside the ones before. Paths without a change are skipped, and an empty group gives the
  // identity.
  while (!path.empty()) {
    auto found = pose.groups.find(path);
    if (found != pose.groups.end()) total = compose(poseTransform(found->second), total);
    size_t slash = path.rfind('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash);
  }
  return total;
}

// Decodes sRGB so that light is added up in linear values: 0.5 becomes about 0.214. render()
// encodes again at the end.
glm::vec3 toLinear(const Rgb& srgb) {
  glm::vec3 out;
  for (int i = 0; i < 3; ++i) {
    float c = std::clamp(srgb[i], 0.0f, 1.0f);
    out[i] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
  }
  return out;
}

// An even height and an even angle spread directions evenly over the sphere. The max() guards the
// root against a rounding error below 0.
glm::vec3 unitDirection(uint32_t seed) {
  float z = latticeValue(1, 2, 3, seed) * 2.0f - 1.0f;
  float angle = latticeValue(4, 5, 6, seed) * 6.2831853f;
  float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return glm::vec3(r * std::cos(angle), z, r * std::sin(angle));
}

// One to three prints per piece, placed by the piece's index so a figure keeps its prints
// from frame to frame.
std::vector<Fingerprint> printsFor(const Shape& shape, size_t index) {
  std::vector<Fingerprint> prints;
  // Depends on the index alone, so inserting a piece earlier in the figure changes the prints of
  // the pieces after it.
  uint32_t seed = hash32(static_cast<uint32_t>(index) * 2654435761u + 17u);
  int count = 1 + static_cast<int>(hash32(seed) % 3u);
  float bound = shapeBoundRadius(shape);
  for (int i = 0; i < count; ++i) {
    uint32_t s = hash32(seed + static_cast<uint32_t>(i) * 7919u);
    Fingerprint print;
    print.centre = unitDirection(s) * bound * 0.55f;
    // The centre lies at 0.55 of the bound radius and may be inside or outside the shape, so the
    // distance to the surface is taken without its sign.
    print.depth = std::fabs(shapeDistance(shape, print.centre));
    print.reach = std::min(0.16f, bound * 0.45f);
    print.phase = latticeValue(7, 8, 9, s) * 6.2831853f;
    print.axis = unitDirection(hash32(s + 1u));
    prints.push_back(print);
  }
  return prints;
}

}  // namespace

Scene::Scene(const Figure& figure, const Pose& pose) {
  float widestBlend = 0.0f;
  // Takes the widest blend of the whole figure, because a neighbour's fillet can swell a piece
  // whose own blend is small.
  for (const Piece& piece : figure.pieces)
    widestBlend = std::max(widestBlend, piece.blend);
  for (size_t i = 0; i < figure.pieces.size(); ++i) {
    const Piece& piece = figure.pieces[i];
    Affine total = compose(poseFor(piece.group, pose), pieceTransform(piece));
    ScenePiece part;
    part.shape = piece.shape;
    part.field = prepareShape(piece.shape);
    part.toLocal = glm::inverse(total.linear);
    part.origin = total.offset;
    // A local distance times the smallest scale never exceeds the real one, so a marching ray
    // cannot overshoot. With scale (2, 1, 1) a local 0.5 along x counts as 0.5, though it is
    // really 1.
    part.distanceScale = total.minScale;
    part.boundCentre = total.offset;
    // A fillet reaches about a quarter of its radius beyond the pieces it joins.
    part.boundRadius = shapeBoundRadius(piece.shape) * total.maxScale + widestBlend * 0.3f + 1e-3f;
    part.albedo = toLinear(piece.color);
    part.albedo2 = toLinear(piece.color2);
    part.blend = std::max(piece.blend, 0.0f);
    part.carve = piece.carve;
    part.prints = printsFor(piece.shape, i);
    parts.push_back(part);
    everything.push_back(static_cast<uint16_t>(i));
  }
  for (size_t first = 0; first < parts.size(); first += lanes::kLanes) {
    // The padding lanes' answers are not read.
    Bounds4 b{lanes::splat(0.0f), lanes::splat(0.0f), lanes::splat(0.0f), lanes::splat(0.0f)};
    for (size_t l = 0; l < lanes::kLanes && first + l < parts.size(); ++l) {
      const ScenePiece& piece = parts[first + l];
      b.x[l] = piece.boundCentre.x;
      b.y[l] = piece.boundCentre.y;
      b.z[l] = piece.boundCentre.z;
      b.radius[l] = piece.boundRadius;
    }
    bounds.push_back(b);
  }
}

float Scene::pieceDistance(const ScenePiece& piece, const glm::vec3& p) const {
  return distanceToField(piece.field, piece.toLocal * (p - piece.origin)) * piece.distanceScale;
}

float Scene::distance(const glm::vec3& p, const PieceList& list) const {
  float d = std::numeric_limits<float>::max();
  for (uint16_t index : list) {
    const ScenePiece& piece = parts[index];
    // Carving pieces do not take the bound test below. They act on the distance so far, so later
    // pieces are left uncut.
    if (piece.carve) {
      d = smoothSubtract(d, pieceDistance(piece, p), piece.blend);
      continue;
    }
    // Outside its bound by more than the fillet, a piece cannot change the union. (The bound is
    // centred on the piece's origin, so the offset serves the distance below too.)
    glm::vec3 offset = p - piece.boundCentre;
    float outside = glm::length(offset) - piece.boundRadius;
    if (outside > d + piece.blend) continue;
    d = smoothUnion(d, distanceToField(piece.field, piece.toLocal * offset) * piece.distanceScale,
                    piece.blend);
  }
  return d;
}

// distance() for four points at once. Bit l of members[k] says whether lane l uses list[k];
// without members all lanes do. Lanes outside `wanted` come back as the largest float.
lanes::F4 Scene::distance4(const lanes::V3& p, const PieceList& list, const uint8_t* members,
                           int wanted) const {
  using namespace lanes;
  F4 d = splat(std::numeric_limits<float>::max());
  const M4 every{-1, -1, -1, -1};
  for (size_t k = 0; k < list.size(); ++k) {
    M4 in = every;
    int bits = (members ? members[k] : 0xf) & wanted;
    if (bits == 0) continue;
    if (bits != 0xf)
      in = M4{-(bits & 1), -((bits >> 1) & 1), -((bits >> 2) & 1), -((bits >> 3) & 1)};
    const ScenePiece& piece = parts[list[k]];
    if (piece.carve) {
      F4 carved = distanceToField(piece.field, multiply(piece.toLocal, p - piece.origin)) *
                  piece.distanceScale;
      d = select(in, smoothSubtract(d, carved, piece.blend), d);
      continue;
    }
    // The same skip as distance(), lane by lane: a lane that skips keeps its d.
    V3 offset = p - piece.boundCentre;
    F4 outside = length(offset) - piece.boundRadius;
    // Written as "not greater" rather than "less or equal" so that a NaN counts as in distance(),
    // where it fails the test and the piece is used.
    M4 use = in & ~(outside > d + piece.blend);
    if (!any(use)) continue;
    F4 di = distanceToField(piece.field, multiply(piece.toLocal, offset)) * piece.distanceScale;
    d = select(use, smoothUnion(d, di, piece.blend), d);
  }
  return d;
}

SurfacePoint Scene::surface(const glm::vec3& p, const PieceList& list) const {
  SurfacePoint out;
  out.distance = std::numeric_limits<float>::max();
  for (uint16_t index : list) {
    const ScenePiece& piece = parts[index];
    glm::vec3 local = piece.toLocal * (p - piece.origin);
    ShapeSample sample = sampleField(piece.field, local);
    float di = sample.distance * piece.distanceScale;
    if (piece.carve) {
      out.distance = smoothSubtract(out.distance, di, piece.blend);
      continue;
    }
    glm::vec3 albedo = piece.albedo + (piece.albedo2 - piece.albedo) * sample.second;
    // The first solid piece is taken over whole, as there is no colour yet to mix with. A carving
    // piece never sets the colour or index, so a cut shows the clay it was cut into.
    if (out.piece < 0) {
      out.distance = di;
      out.albedo = albedo;
      out.piece = index;
      continue;
    }
    // Pressed clay keeps its colours apart: the seam is a pixel or so wide, not the fillet.
    float seam = 0.002f + piece.blend * 0.1f;
    // Must run before out.distance is updated, as it compares this piece with the union so far. At
    // equal distances w is 0.5; a blend of 0.1 gives a seam of 0.012 to either side.
    float w = smoothStep(-seam, seam, out.distance - di);
    out.albedo += (albedo - out.albedo) * w;
    if (w > 0.5f) out.piece = index;
    out.distance = smoothUnion(out.distance, di, piece.blend);
  }
  return out;
}

// Both queries test four pieces at a time, each lane with the one-piece test's operations, and
// list the pieces that pass in figure order.
void Scene::piecesOnRay(const glm::vec3& o, const glm::vec3& d, PieceList& out,
                        float& enter) const {
  using namespace lanes;
  out.clear();
  enter = std::numeric_limits<float>::max();
  for (size_t k = 0; k < bounds.size(); ++k) {
    const Bounds4& b = bounds[k];
    V3 v{b.x - o.x, b.y - o.y, b.z - o.z};
    // d must have length 1, or along is no distance and across2 is wrong. A sphere of radius 0.5,
    // 40 ahead and 0.3 aside, has across2 = 0.09 and half = 0.4, so the ray enters at 39.6.
    F4 along = v.x * d.x + v.y * d.y + v.z * d.z;
    F4 across2 = dot(v) - along * along;
    F4 r2 = b.radius * b.radius;
    M4 near = ~(across2 > r2);
    if (!any(near)) continue;
    // Lanes that miss take the root of a negative number; `near` keeps their NaN out of `pass`.
    F4 half = sqrt(r2 - across2);
    // Drops spheres that end behind the start. A start inside a sphere gives a negative `from`,
    // which counts as entering at 0.
    M4 pass = near & ~(along + half < 0.0f);
    F4 from = along - half;
    // The limit on parts.size() keeps the padding lanes of the last group out of the list.
    for (size_t l = 0; l < kLanes && k * kLanes + l < parts.size(); ++l) {
      if (!pass[l]) continue;
      out.push_back(static_cast<uint16_t>(k * kLanes + l));
      enter = std::min(enter, std::max(from[l], 0.0f));
    }
  }
}

void Scene::piecesNear(const glm::vec3& p, float reach, PieceList& out) const {
  using namespace lanes;
  out.clear();
  for (size_t k = 0; k < bounds.size(); ++k) {
    const Bounds4& b = bounds[k];
    V3 v{p.x - b.x, p.y - b.y, p.z - b.z};
    M4 pass = length(v) <= b.radius + reach;
    if (!any(pass)) continue;
    for (size_t l = 0; l < kLanes && k * kLanes + l < parts.size(); ++l)
      if (pass[l]) out.push_back(static_cast<uint16_t>(k * kLanes + l));
  }
}

// Samples 49 points a side over each solid piece's bounding cube. Pieces are measured alone, so
// fillets add nothing and carving takes nothing away.
void Scene::surfaceBounds(glm::vec3& low, glm::vec3& high) const {
  low = glm::vec3(std::numeric_limits<float>::max());
  high = -low;
  const int steps = 48;
  for (const ScenePiece& piece : parts) {
    if (piece.carve) continue;
    float r = piece.boundRadius;
    float cell = 2.0f * r / steps;
    for (int i = 0; i <= steps; ++i)
      for (int j = 0; j <= steps; ++j)
        for (int k = 0; k <= steps; ++k) {
          glm::vec3 p = piece.boundCentre - glm::vec3(r) + glm::vec3(i, j, k) * cell;
          if (pieceDistance(piece, p) > 0.0f) continue;
          // The surface may lie between samples, so each inside point stands for half a cell
          // around it: 0.0125 for a radius of 0.6.
          low = glm::min(low, p - glm::vec3(cell * 0.5f));
          high = glm::max(high, p + glm::vec3(cell * 0.5f));
        }
  }
  // No sample was inside, as in a figure without solid pieces, so low and high still hold their
  // starting values.
  if (low.x > high.x) low = high = glm::vec3(0.0f);
}

void Scene::joinLanes(const std::vector<uint8_t>& lanesOf, PieceList& list,
                      std::vector<uint8_t>& members) {
  list.clear();
  members.clear();
  for (size_t i = 0; i < lanesOf.size(); ++i)
    if (lanesOf[i] != 0) {
      // Both lists grow together, so members[k] always belongs to list[k], and ascending i keeps
      // figure order.
      list.push_back(static_cast<uint16_t>(i));
      members.push_back(lanesOf[i]);
    }
}

}  // namespace clay
