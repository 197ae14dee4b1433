// EventListenerTouchOneByOne: touches handed over one at a time. onTouchBegan returns true to
// claim the touch; only claimers hear its moves and its end. A claimer that swallows keeps
// the touch from every listener after it.
#pragma once

#include <functional>
#include <vector>

#include "engine/input/event_listener.h"

namespace engine {

class Event;
class Touch;

class EventListenerTouchOneByOne : public EventListener {
 public:
  static EventListenerTouchOneByOne* create();
  EventListenerTouchOneByOne* clone() const override;

  void setSwallowTouches(bool swallow) { swallowTouches = swallow; }
  bool isSwallowTouches() const { return swallowTouches; }

  // True while this listener holds the touch with this id (from its claim to its end).
  bool isClaimed(int touchId) const;

  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;

 private:
  friend class EventDispatcher;
  EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}

  bool swallowTouches = false;
  std::vector<int> claimedTouchIds;
};

}  // namespace engine
