/*
 * Creates and copies a timed action that adds no update of its own, so its duration is all a copy
 * needs.
 */
#include "engine/actions/delay_time.h"

namespace engine {

DelayTime* DelayTime::create(float duration) {
  auto* action = new DelayTime();
  action->initWithDuration(duration);
  return autoreleaseIf(action, true);
}

DelayTime* DelayTime::clone() const {
  return create(static_cast<float>(getDuration()));
}

}  // namespace engine
