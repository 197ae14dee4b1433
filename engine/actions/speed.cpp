/*
 * Wraps an interval action and scales the frame time passed to it. It keeps no clock of its own,
 * so a change of speed affects only time still to come and causes no jump.
 */
#include "engine/actions/speed.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

Speed* Speed::create(ActionInterval* action, float speed) {
  if (!action) {
    Log::diagnostic("Speed", "no action to run");
    return nullptr;
  }
  auto* wrapper = new Speed();
  wrapper->inner = action;
  wrapper->setSpeed(speed);
  return autoreleaseIf(wrapper, true);
}

Speed* Speed::clone() const {
  return create(inner->clone(), speed);
}

void Speed::setSpeed(float s) {
  // Not-a-number also becomes 0: the comparison fails and max returns its first argument.
  speed = std::max(0.0f, s);
}

void Speed::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  inner->startWithTarget(target);
}

void Speed::stop() {
  inner->stop();
  Action::stop();
}

void Speed::step(float dt) {
  if (speed == 0) return;
  inner->step(dt * speed);
}

}  // namespace engine
