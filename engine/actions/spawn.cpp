/*
 * Runs its parts side by side by handing each the spawn's own time. A part that reaches its
 * duration is brought exactly to its end and stopped, and its running flag is cleared. Later steps
 * and stop() pass over such a part, so it is not ended twice.
 */
#include "engine/actions/spawn.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
  auto* spawn = new Spawn();
  double longest = 0;
  for (FiniteTimeAction* action : actions) {
    if (!action) {
      Log::diagnostic("Spawn", "a null action was left out");
      continue;
    }
    spawn->parts.push_back({RefPtr<FiniteTimeAction>(action), false});
    // With no parts left the duration stays 0.
    longest = std::max(longest, action->getDuration());
  }
  spawn->initWithDuration(longest);
  return autoreleaseIf(spawn, true);
}

Spawn* Spawn::clone() const {
  std::vector<FiniteTimeAction*> copies;
  copies.reserve(parts.size());
  for (const Part& part : parts)
    copies.push_back(part.action->clone());
  return create(copies);
}

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  for (Part& part : parts) {
    part.action->startWithTarget(target);
    part.running = true;
  }
}

void Spawn::stop() {
  for (Part& part : parts) {
    if (part.running) part.action->stop();
    part.running = false;
  }
  ActionInterval::stop();
}

void Spawn::advanceTo(double seconds) {
  for (Part& part : parts) {
    if (!getTarget()) return;  // a part stopped the spawn
    if (!part.running) continue;
    const double duration = part.action->getDuration();
    if (!reached(seconds, duration)) {
      part.action->advanceTo(seconds);
      continue;
    }
    // Example: with parts of 1 and 3 seconds, a step to 1.5 advances the first to 1 and stops it,
    // while the second goes to 1.5.
    part.action->advanceTo(duration);
    if (!getTarget()) return;
    part.action->stop();
    part.running = false;
  }
}

// Progress may run backwards here, but a part that has ended stays at its end, since its running
// flag is set again only by startWithTarget.
void Spawn::update(float t) {
  // An endless part (a RepeatForever) leaves no progress to map.
  if (std::isfinite(getDuration())) advanceTo(t * getDuration());
}

}  // namespace engine
