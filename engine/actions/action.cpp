#include "engine/actions/action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* t) {
  target = t;
  originalTarget = t;
}

void Action::stop() {
  target = nullptr;
}

bool ActionInterval::initWithDuration(double d) {
  setDuration(std::max(0.0, d));
  return true;
}

bool ActionInterval::isDone() const {
  return reached(elapsed, getDuration());
}

void ActionInterval::startWithTarget(Node* t) {
  FiniteTimeAction::startWithTarget(t);
  elapsed = 0;
}

void ActionInterval::step(float dt) {
  elapsed += dt;
  advanceTo(elapsed);
}

void ActionInterval::advanceTo(double seconds) {
  if (!getTarget()) return;
  const double duration = getDuration();
  double progress = 1.0;
  // Within the tolerance of the start counts as the start: a part that begins in the step
  // its predecessor ends shows exactly its start state, not the rounding of float frames.
  if (!reached(seconds, duration))
    progress = seconds <= TIME_EPSILON ? 0.0 : std::clamp(seconds / duration, 0.0, 1.0);
  update(static_cast<float>(progress));
}

void ActionInstant::startWithTarget(Node* t) {
  FiniteTimeAction::startWithTarget(t);
  done = false;
}

void ActionInstant::step(float /*dt*/) {
  advanceTo(0);
}

void ActionInstant::advanceTo(double /*seconds*/) {
  if (done || !getTarget()) return;
  done = true;
  update(1.0f);
}

}  // namespace engine
