// A small CPU rasteriser for looking at the hands without a GPU: triangles with a z-buffer,
// normals interpolated across each triangle and lit the way the game's 3D shader lights them
// (so the contact sheet shows the hands as the game will). Orthographic, looking down -z.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "tools/bake/hands/mesh_primitive.h"

namespace hands {

struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<glm::vec3> color;  // rows top to bottom
  std::vector<float> depth;

  Canvas(int w, int h, glm::vec3 background);
};

// Which rectangle of the model's xy plane fills the canvas.
struct ViewWindow {
  glm::vec2 min{-500, -500};
  glm::vec2 max{500, 500};
};

void drawPrimitives(Canvas& canvas, const ViewWindow& view,
                    const std::vector<Primitive>& primitives);
// A flat ellipse over everything drawn so far (the held piece: the game draws it above the
// hands), `half` its half width and height in model units.
void drawEllipse(Canvas& canvas, const ViewWindow& view, glm::vec2 centre, glm::vec2 half,
                 glm::vec3 color, float opacity);
// A horizontal line across the canvas at model height y.
void drawLine(Canvas& canvas, const ViewWindow& view, float y, glm::vec3 color);

}  // namespace hands
