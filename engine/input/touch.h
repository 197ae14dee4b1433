// Touch: one finger on the screen, from the moment it comes down until it lifts. The host
// keeps one object per finger for the whole gesture, so listeners see where it started, where
// it was at the last event and where it is now. Points are screen points, origin bottom-left.
#pragma once

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class Touch : public Ref {
 public:
  static Touch* create(int id, const Vec2& point);

  int getId() const { return id; }
  const Vec2& getLocation() const { return location; }
  const Vec2& getPreviousLocation() const { return previousLocation; }
  const Vec2& getStartLocation() const { return startLocation; }
  // How far the finger went since the previous event.
  Vec2 getDelta() const { return location - previousLocation; }

  // The finger went to point: the current location becomes the previous one.
  void moveTo(const Vec2& point);

 private:
  Touch(int touchId, const Vec2& point);

  int id = 0;
  Vec2 location{0, 0};
  Vec2 previousLocation{0, 0};
  Vec2 startLocation{0, 0};
};

}  // namespace engine
