/*
 * Grows a small button's bounding box about its middle, in the parent's coordinates, and tests a
 * point against the grown box.
 */
#include "modelling/touch_target.h"

#include <algorithm>

#include "app/parameters.h"
#include "engine/core/node.h"

namespace touch_target {

engine::Rect area(const engine::Node& button, float screenHeight) {
  const engine::Rect box = button.getBoundingBox();
  const float least = MIN_SHARE_OF_HEIGHT * screenHeight;
  // Width and height grow separately: on a screen 1000 high, a 60 x 150 box becomes 110 x 150.
  const float width = std::max(box.size.width, least);
  const float height = std::max(box.size.height, least);
  return {box.getMidX() - width / 2, box.getMidY() - height / 2, width, height};
}

bool contains(const engine::Node* button, const engine::Vec2& point) {
  if (!button) return false;
  const auto height = static_cast<float>(Parameters::getInstance()->visibleHeight);
  return area(*button, height).containsPoint(point);
}

}  // namespace touch_target
