// Placeholder until the dispatcher is written: keeps the core linkable.
#include "engine/input/event_dispatcher.h"

namespace engine {

struct EventDispatcher::Impl {};

EventDispatcher::EventDispatcher() : impl(new Impl()) {}
EventDispatcher::~EventDispatcher() {
  delete impl;
}
void EventDispatcher::removeEventListenersForTarget(Node*, bool) {}
void EventDispatcher::pauseEventListenersForTarget(Node*, bool) {}
void EventDispatcher::resumeEventListenersForTarget(Node*, bool) {}

}  // namespace engine
