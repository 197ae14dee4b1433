#include "engine/actions/action.h"

#include <algorithm>

namespace engine {

namespace {
// Accumulated frame times are compared with a duration within this tolerance, far below a
// frame: 60 steps of 1/60 s end a one-second action on the 60th step, not the 61st.
constexpr double TIME_EPSILON = 1e-6;
}  // namespace

void Action::startWithTarget(Node* t) {
  target = t;
  originalTarget = t;
}

void Action::stop() {
  target = nullptr;
}

bool ActionInterval::initWithDuration(float d) {
  setDuration(std::max(0.0f, d));
  return true;
}

bool ActionInterval::isDone() const {
  return elapsed + TIME_EPSILON >= getDuration();
}

void ActionInterval::startWithTarget(Node* t) {
  FiniteTimeAction::startWithTarget(t);
  elapsed = 0;
}

void ActionInterval::step(float dt) {
  elapsed += dt;
  const double duration = getDuration();
  double progress = duration > 0 ? elapsed / duration : 1.0;
  if (elapsed + TIME_EPSILON >= duration) progress = 1.0;
  update(static_cast<float>(std::clamp(progress, 0.0, 1.0)));
}

void ActionInstant::startWithTarget(Node* t) {
  FiniteTimeAction::startWithTarget(t);
  done = false;
}

void ActionInstant::step(float /*dt*/) {
  done = true;
  update(1.0f);
}

}  // namespace engine
