/*
 * Drives a wrapped interval action with reshaped progress. The wrapper takes over the inner
 * action's duration, starts and stops it along with itself, and hands it the curve's result on
 * each update. The concrete classes differ only in the curve they call and the parameter they keep
 * for it.
 */
#include "engine/actions/ease_actions.h"

#include "engine/actions/easing.h"
#include "engine/core/log.h"

namespace engine {

bool ActionEase::initWithAction(ActionInterval* action, const char* name) {
  if (!action) {
    Log::diagnostic(name, "no action to ease");
    return false;
  }
  inner = action;
  // The duration is read once, so changing the inner action's duration afterwards does not reach
  // the wrapper.
  return initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  inner->startWithTarget(target);
  innerRunning = true;
}

void ActionEase::stop() {
  // The flag limits this to one inner stop per start, and to none if the wrapper was never
  // started.
  if (innerRunning) inner->stop();
  innerRunning = false;
  ActionInterval::stop();
}

void ActionEase::update(float t) {
  if (innerRunning) inner->update(static_cast<float>(ease(t)));
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
  auto* wrapper = new EaseIn();
  wrapper->rate = rate;
  return autoreleaseIf(wrapper, wrapper->initWithAction(action, "EaseIn"));
}
EaseIn* EaseIn::clone() const {
  // The inner action is cloned too, because it holds the state of its own run; sharing it would
  // let two wrappers disturb each other.
  return create(inner->clone(), rate);
}
// At rate 2, t = 0.5 gives 0.25.
double EaseIn::ease(double t) const {
  return easing::in(t, rate);
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
  auto* wrapper = new EaseOut();
  wrapper->rate = rate;
  return autoreleaseIf(wrapper, wrapper->initWithAction(action, "EaseOut"));
}
EaseOut* EaseOut::clone() const {
  return create(inner->clone(), rate);
}
// At rate 2, t = 0.25 already gives 0.5.
double EaseOut::ease(double t) const {
  return easing::out(t, rate);
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
  auto* wrapper = new EaseInOut();
  wrapper->rate = rate;
  return autoreleaseIf(wrapper, wrapper->initWithAction(action, "EaseInOut"));
}
EaseInOut* EaseInOut::clone() const {
  return create(inner->clone(), rate);
}
// At rate 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
double EaseInOut::ease(double t) const {
  return easing::inOut(t, rate);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
  auto* wrapper = new EaseElasticOut();
  wrapper->period = period;
  return autoreleaseIf(wrapper, wrapper->initWithAction(action, "EaseElasticOut"));
}
EaseElasticOut* EaseElasticOut::clone() const {
  return create(inner->clone(), period);
}
// With period 0.3, t = 0.15 is at a crest of the sine and gives about 1.35.
double EaseElasticOut::ease(double t) const {
  return easing::elasticOut(t, period);
}

EaseBackIn* EaseBackIn::create(ActionInterval* action) {
  auto* wrapper = new EaseBackIn();
  return autoreleaseIf(wrapper, wrapper->initWithAction(action, "EaseBackIn"));
}
EaseBackIn* EaseBackIn::clone() const {
  return create(inner->clone());
}
// Halfway through, the result is about -0.088, so the inner action must cope with negative
// progress.
double EaseBackIn::ease(double t) const {
  return easing::backIn(t);
}

EaseBackOut* EaseBackOut::create(ActionInterval* action) {
  auto* wrapper = new EaseBackOut();
  return autoreleaseIf(wrapper, wrapper->initWithAction(action, "EaseBackOut"));
}
EaseBackOut* EaseBackOut::clone() const {
  return create(inner->clone());
}
// Halfway through, the result is about 1.088, already past the end value.
double EaseBackOut::ease(double t) const {
  return easing::backOut(t);
}

EaseBackInOut* EaseBackInOut::create(ActionInterval* action) {
  auto* wrapper = new EaseBackInOut();
  return autoreleaseIf(wrapper, wrapper->initWithAction(action, "EaseBackInOut"));
}
EaseBackInOut* EaseBackInOut::clone() const {
  return create(inner->clone());
}
// Gives about -0.1 at t = 0.25 and 1.1 at t = 0.75, leaving the range on both sides.
double EaseBackInOut::ease(double t) const {
  return easing::backInOut(t);
}

}  // namespace engine
