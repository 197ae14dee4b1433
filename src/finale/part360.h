// Part360: one part of the figure in the 360-degree view. Its sprite rests off screen to the
// left (x = -400) and flies to its place in the left half of the screen when the view opens;
// the part owns its call-out.
#pragma once

#include <memory>
#include <string>

#include "engine/actions/action.h"
#include "engine/core/math.h"
#include "engine/core/ref_ptr.h"
#include "finale/frame360.h"
#include "lesson/part.h"

class Part360 {
 public:
  // Where a part waits for its flight.
  static constexpr float kRestX = -400;

  // source must be a frame of the sprite-frame cache (the view checks it first); x, y are design
  // units from the layout origin, delay and time seconds, scale relative to textureScale.
  Part360(const std::string& source, float x, float y, float delay, float time,
          std::unique_ptr<Frame360> frame, float scale, float rotate, float k);
  // Removes the sprite from wherever it was added; the call-out goes with the part.
  ~Part360();
  Part360(const Part360&) = delete;
  Part360& operator=(const Part360&) = delete;

  // Wait the delay, then fly to the target in the flight time (ease-out, rate 2).
  engine::FiniteTimeAction* showAction() const;
  // Back to the rest place, in the flight time or at once.
  engine::FiniteTimeAction* hideAction(bool animated) const;

  Frame360* getFrame() const { return frame.get(); }
  Part* getSprite() const { return sprite.get(); }
  engine::Vec2 getTarget() const { return {targetX, targetY}; }
  float getDelay() const { return delay; }
  float getTime() const { return time; }

 private:
  std::unique_ptr<Frame360> frame;
  engine::RefPtr<Part> sprite;
  float targetX = 0;
  float targetY = 0;
  float delay = 0;
  float time = 0;
};
