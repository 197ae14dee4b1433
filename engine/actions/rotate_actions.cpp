/*
 * Turns a node by writing the angle it had at the start plus a share of the turn. The rotation is
 * written outright, so a change made by anything else during the run is replaced at the next
 * update, unlike with the moves. RotateTo only works out the turn when it starts and leaves the
 * stepping to RotateBy.
 */
#include "engine/actions/rotate_actions.h"

#include <cmath>

#include "engine/core/node.h"

namespace engine {

RotateBy* RotateBy::create(float duration, float degrees) {
  auto* action = new RotateBy();
  action->initWithDuration(duration);
  action->angle = degrees;
  return autoreleaseIf(action, true);
}

RotateBy* RotateBy::clone() const {
  return create(static_cast<float>(getDuration()), angle);
}

RotateBy* RotateBy::reverse() const {
  return create(static_cast<float>(getDuration()), -angle);
}

void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  startAngle = target->getRotation();
}

void RotateBy::update(float t) {
  getTarget()->setRotation(startAngle + angle * t);
}

RotateTo* RotateTo::create(float duration, float degrees) {
  auto* action = new RotateTo();
  action->initWithDuration(duration);
  action->destination = degrees;
  return autoreleaseIf(action, true);
}

RotateTo* RotateTo::clone() const {
  return create(static_cast<float>(getDuration()), destination);
}

void RotateTo::startWithTarget(Node* target) {
  RotateBy::startWithTarget(target);
  // remainder() brings the difference into [-180, 180] whatever the number of whole turns.
  angle = static_cast<float>(std::remainder(double{destination} - target->getRotation(), 360.0));
}

}  // namespace engine
