// A figure made ready for ray marching: each piece's pose and placement folded into one
// transform to its own space, its bounding sphere in figure space, its colours in linear
// light. The scene answers distance queries over a chosen subset of pieces, so a ray only
// evaluates the pieces whose bounds it passes through.
#pragma once

#include <cstdint>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "tools/bake/clay/figure.h"
#include "tools/bake/clay/lanes.h"

namespace clay {

// A place on a piece where a finger left its print: ridges ring the surface point nearest
// `centre`, which lies `depth` from the surface.
struct Fingerprint {
  glm::vec3 centre{0.0f};  // piece space
  float depth = 0.0f;
  float reach = 0.1f;  // piece space radius of the print
  float phase = 0.0f;
  glm::vec3 axis{1.0f, 0.0f, 0.0f};  // the print's long axis, piece space
};

struct ScenePiece {
  Shape shape;
  ShapeField field;  // the shape prepared for distance queries
  glm::mat3 toLocal{1.0f};
  glm::vec3 origin{0.0f};      // piece origin in figure space
  float distanceScale = 1.0f;  // turns a piece-space distance into a figure-space bound
  glm::vec3 boundCentre{0.0f};
  float boundRadius = 0.0f;  // including the fillet
  glm::vec3 albedo{0.5f};    // linear
  glm::vec3 albedo2{0.5f};
  float blend = 0.0f;
  bool carve = false;
  std::vector<Fingerprint> prints;
};

// Which pieces a query looks at: indices in figure order, so smooth unions come out the same
// whichever pieces are left out.
using PieceList = std::vector<uint16_t>;

struct SurfacePoint {
  float distance = 0.0f;
  glm::vec3 albedo{0.0f};
  int piece = -1;  // the piece whose surface this is
};

class Scene {
 public:
  Scene(const Figure& figure, const Pose& pose);

  const std::vector<ScenePiece>& pieces() const { return parts; }

  float distance(const glm::vec3& p, const PieceList& list) const;
  // distance() at four points at once, each lane with the same bits. Lane l looks at the
  // entries of `list` whose byte in `members` has bit l set; without `members`, at all of them.
  // Lanes whose bit in `wanted` is clear get no answer worth reading.
  lanes::F4 distance4(const lanes::V3& p, const PieceList& list, const uint8_t* members = nullptr,
                      int wanted = 0xf) const;
  // The `list` and `members` distance4 takes, from a byte per piece of the lanes it is on
  // (bit l for lane l): the pieces of any lane, in figure order, and their bytes.
  static void joinLanes(const std::vector<uint8_t>& lanesOf, PieceList& list,
                        std::vector<uint8_t>& members);
  SurfacePoint surface(const glm::vec3& p, const PieceList& list) const;

  // Pieces whose bounds the ray o + t d (d unit) passes through, with the nearest entry t.
  void piecesOnRay(const glm::vec3& o, const glm::vec3& d, PieceList& out, float& enter) const;
  // Pieces whose bounds come within `reach` of p.
  void piecesNear(const glm::vec3& p, float reach, PieceList& out) const;
  // Every piece.
  const PieceList& all() const { return everything; }

  // Smallest box around the surface (sampled on a grid, accurate to about 1/96 of the size).
  void surfaceBounds(glm::vec3& low, glm::vec3& high) const;

 private:
  float pieceDistance(const ScenePiece& piece, const glm::vec3& p) const;

  std::vector<ScenePiece> parts;
  PieceList everything;
  // The bounds again, four pieces to an entry, for the culling queries (the last entry's
  // unused lanes are never read).
  struct Bounds4 {
    lanes::F4 x, y, z, radius;
  };
  std::vector<Bounds4> bounds;
};

}  // namespace clay
