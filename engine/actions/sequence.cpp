#include "engine/actions/sequence.h"

#include <cmath>

#include "engine/core/log.h"

namespace engine {

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& parts) {
  auto* sequence = new Sequence();
  double time = 0;
  for (FiniteTimeAction* part : parts) {
    if (!part) {
      Log::diagnostic("Sequence", "a null action was left out");
      continue;
    }
    sequence->actions.emplace_back(part);
    sequence->starts.push_back(time);
    time += part->getDuration();
  }
  // The same sum as the parts' start times, so the last part ends exactly with the sequence.
  sequence->initWithDuration(time);
  return autoreleaseIf(sequence, true);
}

Sequence* Sequence::clone() const {
  std::vector<FiniteTimeAction*> copies;
  copies.reserve(actions.size());
  for (const auto& part : actions)
    copies.push_back(part->clone());
  return create(copies);
}

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  current = 0;
  currentRunning = false;
  if (!actions.empty()) {
    actions[0]->startWithTarget(target);
    currentRunning = true;
  }
}

void Sequence::stop() {
  if (currentRunning && current < actions.size()) actions[current]->stop();
  currentRunning = false;
  ActionInterval::stop();
}

void Sequence::advanceTo(double seconds) {
  while (getTarget() && current < actions.size()) {
    FiniteTimeAction* part = actions[current].get();
    if (!currentRunning) {
      part->startWithTarget(getTarget());
      currentRunning = true;
    }
    const double start = starts[current];
    const double end = start + part->getDuration();
    if (!reached(seconds, end)) {
      part->advanceTo(seconds - start);
      return;
    }
    part->advanceTo(part->getDuration());
    // A part may stop the sequence (a call that stops the node's actions, RemoveSelf).
    if (!getTarget()) return;
    part->stop();
    currentRunning = false;
    ++current;
  }
}

void Sequence::update(float t) {
  // An endless part (a RepeatForever) leaves no progress to map.
  if (std::isfinite(getDuration())) advanceTo(t * getDuration());
}

}  // namespace engine
