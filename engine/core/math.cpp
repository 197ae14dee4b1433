/*
 * Maps all four corners and takes their extremes, since after a turn any corner may be outermost:
 * a 2 by 1 box at the origin turned 90 degrees counterclockwise gives {-1, 0, 1, 2}.
 */
#include "engine/core/math.h"

#include <algorithm>

namespace engine {

Rect transformRect(const Mat4& m, const Rect& r) {
  const Vec2 corners[4] = {
      transformPoint(m, {r.getMinX(), r.getMinY()}), transformPoint(m, {r.getMaxX(), r.getMinY()}),
      transformPoint(m, {r.getMinX(), r.getMaxY()}), transformPoint(m, {r.getMaxX(), r.getMaxY()})};
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Vec2& c : corners) {
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace engine
