/*
 * Blends a node's opacity linearly from its value at the start to a fixed end value. The in and
 * out variants only preset that end and inherit the rest.
 */
#include "engine/actions/fade_actions.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"

namespace engine {

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
  auto* action = new FadeTo();
  action->initWithDuration(duration);
  action->endOpacity = opacity;
  return autoreleaseIf(action, true);
}

FadeTo* FadeTo::clone() const {
  return create(static_cast<float>(getDuration()), endOpacity);
}

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Read at the start, not at creation, so a fade that follows another one continues from where
  // that left off.
  startOpacity = target->getOpacity();
}

void FadeTo::update(float t) {
  // From 200 to 100, t = 0.25 gives 175.
  const float value = startOpacity + (static_cast<float>(endOpacity) - startOpacity) * t;
  // An eased overshoot must not wrap around the byte.
  getTarget()->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)));
}

FadeIn* FadeIn::create(float duration) {
  auto* action = new FadeIn();
  action->initWithDuration(duration);
  action->endOpacity = 255;
  return autoreleaseIf(action, true);
}

// Overridden because the inherited clone would return a plain FadeTo.
FadeIn* FadeIn::clone() const {
  return create(static_cast<float>(getDuration()));
}

FadeOut* FadeOut::create(float duration) {
  auto* action = new FadeOut();
  action->initWithDuration(duration);
  action->endOpacity = 0;
  return autoreleaseIf(action, true);
}

FadeOut* FadeOut::clone() const {
  return create(static_cast<float>(getDuration()));
}

}  // namespace engine
