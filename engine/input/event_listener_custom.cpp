/*
 * Creates and copies listeners for one custom event name.
 */
#include "engine/input/event_listener_custom.h"

namespace engine {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 std::function<void(EventCustom*)> callback) {
  return autoreleaseIf(new EventListenerCustom(eventName, std::move(callback)), true);
}

EventListenerCustom* EventListenerCustom::clone() const {
  // Going through create() leaves the copy unregistered, so only the enabled flag needs carrying
  // over.
  EventListenerCustom* copy = create(eventName, onEvent);
  copy->setEnabled(isEnabled());
  return copy;
}

}  // namespace engine
