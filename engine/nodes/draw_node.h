// A node that draws simple shapes in its content space: segments with a radius (round caps),
// dots, filled polygons with an optional border and rectangles. Shapes add up until clear().
// Colours are not premultiplied; the node blends with ALPHA_NON_PREMULTIPLIED by default, and
// its displayed opacity scales every shape's alpha.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/node.h"
#include "engine/render/render_command.h"

namespace engine {

class DrawNode : public Node {
 public:
  static DrawNode* create();

  void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
  void drawDot(const Vec2& centre, float radius, const Color4F& color);
  // Convex polygons; a border of borderWidth > 0 is drawn as segments around it.
  void drawPolygon(const std::vector<Vec2>& points, const Color4F& fill, float borderWidth,
                   const Color4F& borderColor);
  void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
  void clear();

  void setBlendFunc(const BlendFunc& blend) { blendFunc = blend; }
  const BlendFunc& getBlendFunc() const { return blendFunc; }
  size_t getVertexCount() const { return vertices.size(); }

  void draw(Renderer& renderer, const Mat4& transform) override;

 protected:
  DrawNode() = default;

 private:
  void addTriangleFan(const Vec2& centre, const std::vector<Vec2>& rim, const Color4F& color);

  std::vector<V3F_C4B_T2F> vertices;
  std::vector<uint16_t> indices;
  std::vector<V3F_C4B_T2F> drawnVertices;  // vertices with the displayed opacity applied
  BlendFunc blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

}  // namespace engine
