/*
 * Runs an inner action over and over by turning the repeat's own time into a time within the
 * current loop. One advance may finish several loops: each is brought to its full length and
 * stopped before the next one starts. In both classes innerRunning tells whether the inner action
 * has been started and not yet stopped, so stop() passes the call on only when it is due. The
 * target is looked at again after an inner advance, because the inner action may have stopped the
 * repeat.
 */
#include "engine/actions/repeat.h"

#include <cmath>
#include <limits>

#include "engine/core/log.h"

namespace engine {

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
  if (!action) {
    Log::diagnostic("Repeat", "no action to repeat");
    return nullptr;
  }
  auto* repeat = new Repeat();
  repeat->inner = action;
  repeat->times = times;
  repeat->initWithDuration(action->getDuration() * times);
  return autoreleaseIf(repeat, true);
}

Repeat* Repeat::clone() const {
  return create(inner->clone(), times);
}

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  loop = 0;
  // With times 0 the inner action is not started at all, and the loop in advanceTo has nothing to
  // run.
  innerRunning = times > 0;
  if (innerRunning) inner->startWithTarget(target);
}

void Repeat::stop() {
  if (innerRunning) inner->stop();
  innerRunning = false;
  ActionInterval::stop();
}

void Repeat::advanceTo(double seconds) {
  const double length = inner->getDuration();
  while (getTarget() && loop < times) {
    if (!innerRunning) {
      inner->startWithTarget(getTarget());
      innerRunning = true;
    }
    // Zero-length loops all happen at once: with length 0 every end is already reached.
    const double loopStart = length * loop;
    // Example: length 2, times 3, advanced from 0 to 5. The loops ending at 2 and 4 are completed,
    // and the third is advanced to 5 - 4 = 1.
    if (!reached(seconds, length * (loop + 1))) {
      inner->advanceTo(seconds - loopStart);
      return;
    }
    inner->advanceTo(length);
    if (!getTarget()) return;  // the inner action stopped the repeat
    // Comes after the target check: a repeat stopped from within has already stopped the inner
    // action in stop().
    inner->stop();
    innerRunning = false;
    ++loop;
  }
}

void Repeat::update(float t) {
  // An endless inner action makes the duration infinite, and 0 times infinity is not a number.
  if (std::isfinite(getDuration())) advanceTo(t * getDuration());
}

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
  if (!action) {
    Log::diagnostic("RepeatForever", "no action to repeat");
    return nullptr;
  }
  auto* repeat = new RepeatForever();
  repeat->inner = action;
  // The infinite duration also reaches an enclosing Sequence or Spawn, whose update() then maps no
  // progress.
  repeat->initWithDuration(std::numeric_limits<double>::infinity());
  return autoreleaseIf(repeat, true);
}

RepeatForever* RepeatForever::clone() const {
  return create(inner->clone());
}

void RepeatForever::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  loopStart = 0;
  inner->startWithTarget(target);
  innerRunning = true;
}

void RepeatForever::stop() {
  if (innerRunning) inner->stop();
  innerRunning = false;
  ActionInterval::stop();
}

void RepeatForever::advanceTo(double seconds) {
  const double length = inner->getDuration();
  if (length <= 0) {
    // Looping a zero-length action within one step would never end: once a step instead.
    if (!innerRunning) inner->startWithTarget(getTarget());
    innerRunning = true;
    inner->advanceTo(0);
    if (!getTarget()) return;
    inner->stop();
    innerRunning = false;
    return;
  }
  while (getTarget() && reached(seconds, loopStart + length)) {
    inner->advanceTo(length);
    if (!getTarget()) return;
    inner->stop();
    // Adding the float-valued length in double is exact, so loops never drift.
    loopStart += length;
    // Started at once, not at the next step as a zero-length action is, so innerRunning stays true
    // from loop to loop. With length 2 and an advance to 5, loopStart goes 0, 2, 4 and the inner
    // action is then advanced to 1.
    inner->startWithTarget(getTarget());
  }
  if (getTarget()) inner->advanceTo(seconds - loopStart);
}

}  // namespace engine
