/*
 * Stands among other actions as an ordinary interval while its inner action works on another node.
 * The node given to startWithTarget only marks this action as running; the inner action gets
 * forcedTarget. Time arrives through advanceTo, or through update when progress is eased.
 */
#include "engine/actions/targeted_action.h"

#include "engine/core/log.h"

namespace engine {

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
  if (!target || !action) {
    Log::diagnostic("TargetedAction", target ? "no action to run" : "no target node");
    return nullptr;
  }
  auto* targeted = new TargetedAction();
  targeted->forcedTarget = target;
  targeted->inner = action;
  targeted->initWithDuration(action->getDuration());
  return autoreleaseIf(targeted, true);
}

TargetedAction* TargetedAction::clone() const {
  // The copy gets its own inner action but acts on the same node.
  return create(forcedTarget.get(), inner->clone());
}

void TargetedAction::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  inner->startWithTarget(forcedTarget.get());
  innerRunning = true;
}

void TargetedAction::stop() {
  if (innerRunning) inner->stop();
  innerRunning = false;
  ActionInterval::stop();
}

void TargetedAction::advanceTo(double seconds) {
  if (!getTarget() || !innerRunning) return;
  const double duration = inner->getDuration();
  // Time past the end is cut to the duration. The inner action is not stopped here but in stop().
  inner->advanceTo(reached(seconds, duration) ? duration : seconds);
}

void TargetedAction::update(float t) {
  if (!innerRunning) return;
  // An interval takes the eased progress as it is (overshoot included); an instant part
  // must still fire only once.
  if (inner->getDuration() > 0) {
    inner->update(t);
  } else {
    inner->advanceTo(0);
  }
}

}  // namespace engine
