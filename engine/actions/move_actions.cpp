/*
 * Moves a node by adding to its position rather than dictating it. The start call records where
 * the node is; each update then books any difference from the position written last as drift, and
 * writes the move's own point plus that drift. MoveTo shares this update and only fixes its
 * displacement and end point once the start is known.
 */
#include "engine/actions/move_actions.h"

#include "engine/core/node.h"

namespace engine {

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
  auto* action = new MoveBy();
  action->initWithDuration(duration);
  action->delta = delta;
  return autoreleaseIf(action, true);
}

MoveBy* MoveBy::clone() const {
  return create(static_cast<float>(getDuration()), delta);
}

MoveBy* MoveBy::reverse() const {
  return create(static_cast<float>(getDuration()), -delta);
}

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  startPosition = target->getPosition();
  previousPosition = startPosition;
  drift = {0, 0};
  endPosition = startPosition + delta;
}

void MoveBy::update(float t) {
  Node* node = getTarget();
  // Example: a move by 10 from 0 wrote 5 at half time and something else pushed the node to 8.
  // Drift becomes 3, and the last update writes 10 + 3 = 13.
  drift += node->getPosition() - previousPosition;
  // At the end the exact end point, not start + delta * 1 rounded differently.
  const Vec2 own = t == 1.0f ? endPosition : startPosition + delta * t;
  previousPosition = own + drift;
  node->setPosition(previousPosition);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
  auto* action = new MoveTo();
  action->initWithDuration(duration);
  action->destination = position;
  return autoreleaseIf(action, true);
}

MoveTo* MoveTo::clone() const {
  return create(static_cast<float>(getDuration()), destination);
}

void MoveTo::startWithTarget(Node* target) {
  MoveBy::startWithTarget(target);
  // Must follow the base call, which sets the end point from the delta of an earlier run.
  delta = destination - target->getPosition();
  endPosition = destination;
}

}  // namespace engine
