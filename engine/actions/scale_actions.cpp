/*
 * Blends each axis of a node's scale from the value at the start to an end value, writing the
 * result outright at every update. ScaleBy is a ScaleTo whose end is worked out when it starts, so
 * the stepping lives in ScaleTo::update alone.
 */
#include "engine/actions/scale_actions.h"

#include "engine/core/node.h"

namespace engine {

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
  auto* action = new ScaleTo();
  action->initWithDuration(duration);
  action->endScaleX = scaleX;
  action->endScaleY = scaleY;
  return autoreleaseIf(action, true);
}

ScaleTo* ScaleTo::clone() const {
  return create(static_cast<float>(getDuration()), endScaleX, endScaleY);
}

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  startScaleX = target->getScaleX();
  startScaleY = target->getScaleY();
}

void ScaleTo::update(float t) {
  Node* node = getTarget();
  // The stored end is written as it is, since start + (end - start) may round differently.
  // Progress beyond 1 takes the formula below and overshoots.
  if (t == 1.0f) {
    node->setScaleX(endScaleX);
    node->setScaleY(endScaleY);
    return;
  }
  node->setScaleX(startScaleX + (endScaleX - startScaleX) * t);
  node->setScaleY(startScaleY + (endScaleY - startScaleY) * t);
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
  auto* action = new ScaleBy();
  action->initWithDuration(duration);
  action->factorX = factorX;
  action->factorY = factorY;
  return autoreleaseIf(action, true);
}

ScaleBy* ScaleBy::clone() const {
  return create(static_cast<float>(getDuration()), factorX, factorY);
}

ScaleBy* ScaleBy::reverse() const {
  // A zero factor has no way back; it stays at zero rather than dividing by it.
  const float backX = factorX != 0 ? 1 / factorX : 0;
  const float backY = factorY != 0 ? 1 / factorY : 0;
  return create(static_cast<float>(getDuration()), backX, backY);
}

void ScaleBy::startWithTarget(Node* target) {
  ScaleTo::startWithTarget(target);
  // Worked out anew at each start, so repeated runs build up: factor 2 takes 1 to 2, then 2 to 4.
  endScaleX = target->getScaleX() * factorX;
  endScaleY = target->getScaleY() * factorY;
}

}  // namespace engine
