// A clay figure: loose or pressed-together pieces in figure space (y up, the figure stands on
// the table y = 0, its front faces +z, its vertical axis is x = z = 0), and the pose changes
// that move groups of pieces for turn, idle, finish and mouth frames.
#pragma once

#include <glm/vec3.hpp>
#include <map>
#include <string>
#include <vector>

#include "tools/bake/clay/clay_palette.h"
#include "tools/bake/clay/shape.h"

namespace clay {

struct Piece {
  Shape shape;
  glm::vec3 position{0.0f};
  glm::vec3 rotation{0.0f};  // degrees about x, then y, then z
  glm::vec3 scale{1.0f};
  Rgb color{0.6f, 0.6f, 0.6f};
  Rgb color2{0.9f, 0.9f, 0.9f};  // second strand of a twist
  // Fillet where this piece is pressed onto the pieces before it; 0 keeps a sharp seam.
  float blend = 0.03f;
  bool carve = false;  // hollows the pieces before it (a mouth, a nostril) instead of adding
  // Slash-separated path ("head/mouth"): pose changes of "head" move "head/mouth" too.
  std::string group;
};

struct Figure {
  std::vector<Piece> pieces;
};

// Extra transform of one group about a pivot in figure space: scale, then rotate (degrees
// about x, y, z), then move.
struct PoseChange {
  glm::vec3 pivot{0.0f};
  glm::vec3 rotation{0.0f};
  glm::vec3 translation{0.0f};
  glm::vec3 scale{1.0f};
};

// Changes by group path. A piece in "head/mouth" gets the change of "head/mouth" first, then
// the change of "head", so the mouth opens inside a nodding head.
struct Pose {
  std::map<std::string, PoseChange> groups;
};

}  // namespace clay
