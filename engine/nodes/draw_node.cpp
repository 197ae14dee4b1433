/*
 * Turns shapes into triangle fans in the node's own space and submits them together as one
 * command. The shape methods build a rim of points and pass it to addTriangleFan(), which appends
 * to vertices and indices; borders are made of segments, and rectangles go through drawPolygon().
 * Later shapes have later indices, so they lie over earlier ones. draw() applies the opacity to a
 * copy, so the stored alpha does not fade further with every frame.
 */
#include "engine/nodes/draw_node.h"

#include <algorithm>
#include <cmath>

#include "engine/core/renderer.h"

namespace engine {

namespace {
constexpr float PI = 3.14159265358979f;

Color4B toBytes(const Color4F& c) {
  auto byte = [](float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// Enough rim points that a round cap looks round at its size on screen.
int arcSteps(float radius) {
  // Radius 4 gives the minimum of 8 steps, 40 gives 30, and 100 would give 75 but is held to 64.
  return std::clamp(static_cast<int>(radius * 0.75f), 8, 64);
}

void appendArc(std::vector<Vec2>& rim, const Vec2& centre, float radius, float from, float to) {
  const int steps = arcSteps(radius);
  // Both ends are included, so a full circle ends where it began, which closes a dot's fan.
  for (int i = 0; i <= steps; ++i) {
    const float angle = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
    rim.emplace_back(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
  }
}
}  // namespace

DrawNode* DrawNode::create() {
  auto* node = new DrawNode();
  return autoreleaseIf(node, node->init());
}

void DrawNode::addTriangleFan(const Vec2& centre, const std::vector<Vec2>& rim,
                              const Color4F& color) {
  // Indices have 16 bits, so a fan that would take the node past 65535 vertices is dropped whole;
  // a rim under two points has no triangle.
  if (rim.size() < 2 || vertices.size() + rim.size() + 1 > 65535) return;
  const Color4B c = toBytes(color);
  const auto first = static_cast<uint16_t>(vertices.size());
  vertices.push_back({{centre.x, centre.y, 0}, c, {0, 0}});
  for (const Vec2& p : rim)
    vertices.push_back({{p.x, p.y, 0}, c, {0, 0}});
  for (size_t i = 0; i + 1 < rim.size(); ++i) {
    indices.push_back(first);
    indices.push_back(static_cast<uint16_t>(first + 1 + i));
    indices.push_back(static_cast<uint16_t>(first + 2 + i));
  }
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
  if (radius <= 0) return;
  const Vec2 d = to - from;
  const float angle = glm::length(d) > 0 ? std::atan2(d.y, d.x) : 0.0f;
  // A capsule is convex: one fan from its middle covers it.
  std::vector<Vec2> rim;
  appendArc(rim, to, radius, angle - PI / 2, angle + PI / 2);
  appendArc(rim, from, radius, angle + PI / 2, angle + 3 * PI / 2);
  // The fan joins only neighbouring rim points, so without this repeat one long side of the
  // capsule would stay open.
  rim.push_back(rim.front());
  addTriangleFan((from + to) * 0.5f, rim, color);
}

void DrawNode::drawDot(const Vec2& centre, float radius, const Color4F& color) {
  if (radius <= 0) return;
  std::vector<Vec2> rim;
  appendArc(rim, centre, radius, 0, 2 * PI);
  addTriangleFan(centre, rim, color);
}

void DrawNode::drawPolygon(const std::vector<Vec2>& points, const Color4F& fill, float borderWidth,
                           const Color4F& borderColor) {
  if (points.size() < 3) return;
  if (fill.a > 0) {
    // The first corner is the fan's centre: four points give the triangles 0-1-2 and 0-2-3.
    std::vector<Vec2> rim(points.begin() + 1, points.end());
    addTriangleFan(points.front(), rim, fill);
  }
  // Drawn after the fill and centred on the edge, so half the width lies outside the polygon; the
  // modulo closes the outline.
  if (borderWidth > 0)
    for (size_t i = 0; i < points.size(); ++i)
      drawSegment(points[i], points[(i + 1) % points.size()], borderWidth / 2, borderColor);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
  drawPolygon({origin, {destination.x, origin.y}, destination, {origin.x, destination.y}}, color, 0,
              color);
}

void DrawNode::clear() {
  vertices.clear();
  indices.clear();
}

void DrawNode::draw(Renderer& renderer, const Mat4& transform) {
  if (indices.empty()) return;
  drawnVertices = vertices;
  const unsigned opacity = getDisplayedOpacity();
  // Adding 127 rounds to nearest: alpha 200 at opacity 128 gives 25727 / 255 = 100.
  if (opacity != 255)
    for (V3F_C4B_T2F& v : drawnVertices)
      v.color.a = static_cast<uint8_t>((v.color.a * opacity + 127) / 255);
  TrianglesCommand command;
  command.globalZ = getGlobalZOrder();
  command.cameraMask = getCameraMask();
  command.blend = blendFunc;
  command.vertices = drawnVertices.data();
  command.vertexCount = drawnVertices.size();
  command.indices = indices.data();
  command.indexCount = indices.size();
  command.transform = transform;
  renderer.addTriangles(command);
}

}  // namespace engine
