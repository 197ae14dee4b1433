/*
 * Draws triangles, ellipses and horizontal lines into a Canvas held in memory. All three go
 * through toPixel, which turns y over because canvas rows run downwards and passes z on unscaled.
 * Only drawPrimitives writes the depth buffer. drawEllipse ignores it and covers whatever is
 * there, while drawLine reads it and paints only where no triangle has been, so a line drawn after
 * an ellipse also crosses that ellipse wherever it lies over bare background.
 */
#include "tools/bake/hands/raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hands {

namespace {

// The light of the game's 3D shader, and its share of ambient light.
const glm::vec3 kLight = glm::normalize(glm::vec3(-0.3f, 0.5f, 1.0f));
constexpr float kAmbient = 0.35f;

// With the default window on a canvas 200 pixels wide, x = 0 gives (0 + 500) / 1000 * 200 = 100,
// and y = 500 gives row 0.
glm::vec3 toPixel(const Canvas& canvas, const ViewWindow& view, glm::vec3 p) {
  const glm::vec2 size = view.max - view.min;
  return {(p.x - view.min.x) / size.x * canvas.width, (view.max.y - p.y) / size.y * canvas.height,
          p.z};
}

// Twice the signed area of the triangle a, b, p: the sign tells on which side of the line ab the
// point lies, and zero means on it.
float edge(glm::vec2 a, glm::vec2 b, glm::vec2 p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

}  // namespace

Canvas::Canvas(int w, int h, glm::vec3 background)
    : width(w),
      height(h),
      color(static_cast<size_t>(w) * h, background),
      depth(static_cast<size_t>(w) * h, -std::numeric_limits<float>::infinity()) {}

void drawPrimitives(Canvas& canvas, const ViewWindow& view,
                    const std::vector<Primitive>& primitives) {
  for (const Primitive& p : primitives) {
    // Alpha only decides whether a primitive is drawn at all; any value above zero comes out
    // opaque.
    if (p.color.a <= 0) continue;
    const glm::vec3 base(p.color);
    std::vector<glm::vec3> screen;
    screen.reserve(p.positions.size());
    for (const glm::vec3& v : p.positions)
      screen.push_back(toPixel(canvas, view, v));
    for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
      const uint16_t i0 = p.indices[t], i1 = p.indices[t + 1], i2 = p.indices[t + 2];
      const glm::vec3 &a = screen[i0], &b = screen[i1], &c = screen[i2];
      const float area = edge(a, b, c);
      // A triangle seen edge-on covers no pixels, and its area is the divisor of the weights
      // below.
      if (std::fabs(area) < 1e-6f) continue;
      // The bounding box is cut to the canvas; for a triangle wholly outside, the start passes the
      // end and the loops do not run.
      const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
      const int x1 =
          std::min(canvas.width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
      const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
      const int y1 =
          std::min(canvas.height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
      for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
          const glm::vec2 centre(x + 0.5f, y + 0.5f);
          // Dividing by the signed area makes the weights positive inside for either winding (-2 /
          // -8 = 0.25), so triangles facing away are drawn too.
          const float w0 = edge(b, c, centre) / area;
          const float w1 = edge(c, a, centre) / area;
          const float w2 = 1 - w0 - w1;
          if (w0 < 0 || w1 < 0 || w2 < 0) continue;
          const float z = w0 * a.z + w1 * b.z + w2 * c.z;
          const size_t at = static_cast<size_t>(y) * canvas.width + x;
          // Nearer is larger z: the viewer looks down -z.
          if (z <= canvas.depth[at]) continue;
          canvas.depth[at] = z;
          const glm::vec3 n = w0 * p.normals[i0] + w1 * p.normals[i1] + w2 * p.normals[i2];
          const float length = glm::length(n);
          // Interpolated normals are not of unit length, hence the division. The absolute value
          // lights both sides alike, and a zero normal counts as fully lit instead of dividing by
          // zero.
          const float diffuse = length > 0 ? std::fabs(glm::dot(n / length, kLight)) : 1;
          canvas.color[at] = base * (kAmbient + (1 - kAmbient) * diffuse);
        }
      }
    }
  }
}

void drawEllipse(Canvas& canvas, const ViewWindow& view, glm::vec2 centre, glm::vec2 half,
                 glm::vec3 color, float opacity) {
  const glm::vec3 c = toPixel(canvas, view, glm::vec3(centre, 0));
  const float perUnit = canvas.width / (view.max.x - view.min.x);
  const glm::vec2 r = half * perUnit;
  const int y0 = std::max(0, static_cast<int>(c.y - r.y));
  const int y1 = std::min(canvas.height - 1, static_cast<int>(c.y + r.y));
  const int x0 = std::max(0, static_cast<int>(c.x - r.x));
  const int x1 = std::min(canvas.width - 1, static_cast<int>(c.x + r.x));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      // The offset of the pixel's centre measured in radii, so a length of 1 is the rim.
      const glm::vec2 d((x + 0.5f - c.x) / r.x, (y + 0.5f - c.y) / r.y);
      const float distance = glm::length(d);
      if (distance > 1) continue;
      // A little shading so the piece reads as a lump of clay, not a hole.
      const float light = 0.8f + 0.2f * std::clamp(-(d.x + d.y) / 1.4f, -1.0f, 1.0f);
      glm::vec3& out = canvas.color[static_cast<size_t>(y) * canvas.width + x];
      // The outermost ring is mixed at half opacity to soften the edge: with radii 30 and 20 it
      // starts at 1 - 1.5 / 20 = 0.925.
      out = glm::mix(out, color * light,
                     distance > 1 - 1.5f / std::min(r.x, r.y) ? opacity * 0.5f : opacity);
    }
  }
}

void drawLine(Canvas& canvas, const ViewWindow& view, float y, glm::vec3 color) {
  const int row = static_cast<int>(toPixel(canvas, view, glm::vec3(0, y, 0)).y);
  // A y equal to view.min.y maps to row `height`, one past the last, and is not drawn.
  if (row < 0 || row >= canvas.height) return;
  for (int x = 0; x < canvas.width; ++x) {
    const size_t at = static_cast<size_t>(row) * canvas.width + x;
    // Depth is still infinite only where no triangle has been drawn.
    if (std::isinf(canvas.depth[at])) canvas.color[at] = color;
  }
}

}  // namespace hands
