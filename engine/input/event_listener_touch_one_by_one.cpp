/*
 * Creates and copies touch listeners and answers which touch ids one holds.
 */
#include "engine/input/event_listener_touch_one_by_one.h"

#include <algorithm>

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
  return autoreleaseIf(new EventListenerTouchOneByOne(), true);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const {
  EventListenerTouchOneByOne* copy = create();
  copy->setEnabled(isEnabled());
  // claimedTouchIds is not copied: the claims belong to the original, and a copy that inherited
  // them would report touches it never accepted in onTouchBegan.
  copy->swallowTouches = swallowTouches;
  copy->onTouchBegan = onTouchBegan;
  copy->onTouchMoved = onTouchMoved;
  copy->onTouchEnded = onTouchEnded;
  copy->onTouchCancelled = onTouchCancelled;
  return copy;
}

bool EventListenerTouchOneByOne::isClaimed(int touchId) const {
  return std::find(claimedTouchIds.begin(), claimedTouchIds.end(), touchId) !=
         claimedTouchIds.end();
}

}  // namespace engine
