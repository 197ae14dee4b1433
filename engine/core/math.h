// Small value types of the engine: points, sizes, rectangles, colours and the 4x4 transform.
// Built on glm; units are screen points with the origin at the bottom left and y upwards.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Mat4 = glm::mat4;

struct Size {
  float width = 0;
  float height = 0;
  Size() = default;
  Size(float w, float h) : width(w), height(h) {}
  bool operator==(const Size&) const = default;
};

struct Rect {
  Vec2 origin{0, 0};
  Size size;
  Rect() = default;
  Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  float getMinX() const { return origin.x; }
  float getMaxX() const { return origin.x + size.width; }
  float getMidX() const { return origin.x + size.width * 0.5f; }
  float getMinY() const { return origin.y; }
  float getMaxY() const { return origin.y + size.height; }
  float getMidY() const { return origin.y + size.height * 0.5f; }
  // Edges count as inside, so a touch exactly on a button's border still hits it.
  bool containsPoint(const Vec2& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
  }
  bool intersectsRect(const Rect& r) const {
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
             r.getMaxY() < getMinY());
  }
  bool operator==(const Rect&) const = default;
};

struct Color3B {
  uint8_t r = 255, g = 255, b = 255;
  bool operator==(const Color3B&) const = default;
  static const Color3B WHITE, BLACK;
};

struct Color4B {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  bool operator==(const Color4B&) const = default;
};

struct Color4F {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color4F&) const = default;
};

inline const Color3B Color3B::WHITE{255, 255, 255};
inline const Color3B Color3B::BLACK{0, 0, 0};

inline Vec2 transformPoint(const Mat4& m, const Vec2& p) {
  Vec4 v = m * Vec4(p.x, p.y, 0.0f, 1.0f);
  return {v.x, v.y};
}

// The axis-aligned box around a rectangle after an affine transform.
Rect transformRect(const Mat4& m, const Rect& r);

}  // namespace engine
