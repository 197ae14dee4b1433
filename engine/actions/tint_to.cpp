/*
 * Blends a node's colour channel by channel between the colour read at the start and the end
 * colour, and writes the result outright at every update.
 */
#include "engine/actions/tint_to.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"

namespace engine {

namespace {
uint8_t mix(uint8_t from, uint8_t to, float t) {
  const float value = from + (static_cast<float>(to) - from) * t;
  // Progress beyond 1 can leave the byte range: 0 to 255 at 1.2 gives 306, held at 255, where the
  // bare cast would wrap to 50.
  return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}
}  // namespace

TintTo* TintTo::create(float duration, const Color3B& color) {
  auto* action = new TintTo();
  action->initWithDuration(duration);
  action->endColor = color;
  return autoreleaseIf(action, true);
}

TintTo* TintTo::clone() const {
  return create(static_cast<float>(getDuration()), endColor);
}

void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  startColor = target->getColor();
}

void TintTo::update(float t) {
  getTarget()->setColor({mix(startColor.r, endColor.r, t), mix(startColor.g, endColor.g, t),
                         mix(startColor.b, endColor.b, t)});
}

}  // namespace engine
