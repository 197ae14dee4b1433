#include "engine/input/touch.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& point) {
  return autoreleaseIf(new Touch(id, point), true);
}

// A new finger has not moved yet: all three locations are where it came down.
Touch::Touch(int touchId, const Vec2& point)
    : id(touchId), location(point), previousLocation(point), startLocation(point) {}

void Touch::moveTo(const Vec2& point) {
  previousLocation = location;
  location = point;
}

}  // namespace engine
