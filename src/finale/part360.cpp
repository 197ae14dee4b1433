/*
 * Places a part's sprite off screen at its target height and builds the actions that fly it in and
 * out. The target is worked out once, in the constructor; the actions are only returned, and the
 * caller must run them on the sprite.
 */
#include "finale/part360.h"

#include "app/parameters.h"
#include "engine/actions/actions.h"

Part360::Part360(const std::string& source, float x, float y, float delay, float time,
                 std::unique_ptr<Frame360> frame, float scale, float rotate, float k)
    : frame(std::move(frame)), delay(delay), time(time) {
  const engine::Vec2 target = Frame360::toScreen(x, y, k);
  targetX = target.x;
  targetY = target.y;
  sprite = Part::createWithSpriteFrameName(source);
  // The sprite stays null here, while the target, times and call-out remain usable.
  if (!sprite) return;  // the view only builds parts whose frame is loaded
  sprite->setRotation(rotate);
  sprite->setScale(scale * Parameters::getInstance()->textureScale);
  // Only x differs from the target, so the flight is purely horizontal.
  sprite->setPosition(kRestX, targetY);
}

Part360::~Part360() {
  if (sprite) sprite->removeFromParent();
}

engine::FiniteTimeAction* Part360::showAction() const {
  return engine::Sequence::create(
      engine::DelayTime::create(delay),
      engine::EaseOut::create(engine::MoveTo::create(time, getTarget()), 2));
}

// The delay applies to showing only; hiding starts at once.
engine::FiniteTimeAction* Part360::hideAction(bool animated) const {
  const engine::Vec2 rest(kRestX, targetY);
  if (animated) return engine::MoveTo::create(time, rest);
  return engine::Place::create(rest);
}
