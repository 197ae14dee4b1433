// The clay renderer: sphere-traces a figure on the CPU and shades it as soft, waxy modelling
// clay on an invisible white table. The picture's background is transparent; the table shows
// only as the figure's soft contact shadow, kept as semi-transparent dark pixels so the
// picture sits on any background. Same inputs, same bytes, whatever the thread count.
//
// The camera is orthographic and looks slightly down; the figure turns about its vertical
// axis while camera and lights stay put, as on a turntable.
#pragma once

#include <glm/vec2.hpp>

#include "tools/bake/clay/figure.h"
#include "tools/bake/clay/image.h"

namespace clay {

struct View {
  int width = 512;
  int height = 512;
  // Degrees the figure has turned: 0 shows its front, 90 its right side (its front then faces
  // the picture's right edge), 180 its back.
  float yaw = 0.0f;
  float elevation = 20.0f;  // degrees the camera looks down at the table
  float span = 2.4f;        // figure units from the bottom to the top of the picture
  // The point on the figure's axis shown at the picture's centre: x across the picture, y
  // height above the table.
  glm::vec2 centre{0.0f, 1.0f};
};

struct RenderOptions {
  int threads = 0;     // 0: one per hardware thread
  bool shadow = true;  // the contact shadow on the table
  bool fingerprints = true;
  int supersample = 4;  // n x n samples in pixels along edges; 1 turns anti-aliasing off
  // Rays go in fours, marched side by side; off, one at a time. Both give the same bytes (the
  // one-at-a-time path is what the four-ray one is checked against).
  bool fourRays = true;
};

Image render(const Figure& figure, const View& view, const Pose& pose = {},
             const RenderOptions& options = {});

// A view of `width` x `height` that frames the figure's surface with `margin` (a share of the
// picture) on each side, leaving room below for the contact shadow.
View framing(const Figure& figure, int width, int height, float margin = 0.08f, float yaw = 0.0f,
             float elevation = 20.0f);

// The figure moved up or down so that its lowest point rests on the table, pressed into it
// by `press` figure units (clay flattens a little where it lies).
Figure restOnTable(const Figure& figure, float press = 0.01f);

}  // namespace clay
