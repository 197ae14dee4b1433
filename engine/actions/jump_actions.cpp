/*
 * Moves a node along a straight line with parabolic hops added to y. Each update computes the
 * jump's own position from the start, then adds whatever others have moved the node since the last
 * update, so parallel movements combine. The variant with a fixed destination only works out its
 * delta when it starts.
 */
#include "engine/actions/jump_actions.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"

namespace engine {

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
  auto* action = new JumpBy();
  action->initWithDuration(duration);
  action->delta = delta;
  action->height = height;
  // No hop count below one: zero hops would make the parabola undefined.
  action->jumps = std::max(1, jumps);
  return autoreleaseIf(action, true);
}

JumpBy* JumpBy::clone() const {
  return create(static_cast<float>(getDuration()), delta, height, jumps);
}

// Only the displacement is negated; the hops still rise by the same height.
JumpBy* JumpBy::reverse() const {
  return create(static_cast<float>(getDuration()), -delta, height, jumps);
}

void JumpBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  startPosition = target->getPosition();
  previousPosition = startPosition;
  drift = {0, 0};
  endPosition = startPosition + delta;
}

void JumpBy::update(float t) {
  Node* node = getTarget();
  // If something else shifted the node by (5, 0) since the last update, that shift stays in all
  // later positions, the end included.
  drift += node->getPosition() - previousPosition;
  Vec2 own = endPosition;
  if (t != 1.0f) {
    // With 2 jumps, t = 0.25 gives 0.5, where 4 * 0.5 * 0.5 = 1 is the full height; t = 0.5 gives
    // 0, a landing.
    const float frac = std::fmod(t * jumps, 1.0f);
    own = startPosition + delta * t;
    own.y += height * 4 * frac * (1 - frac);
  }
  previousPosition = own + drift;
  node->setPosition(previousPosition);
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
  auto* action = new JumpTo();
  action->initWithDuration(duration);
  action->destination = position;
  action->height = height;
  action->jumps = std::max(1, jumps);
  return autoreleaseIf(action, true);
}

JumpTo* JumpTo::clone() const {
  return create(static_cast<float>(getDuration()), destination, height, jumps);
}

void JumpTo::startWithTarget(Node* target) {
  JumpBy::startWithTarget(target);
  // Replaces the end that the base start derived from the old delta.
  delta = destination - target->getPosition();
  endPosition = destination;
}

}  // namespace engine
