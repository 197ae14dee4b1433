// Delivers touch, keyboard and custom events to listeners.
//
// Listeners are ordered by priority: fixed-priority listeners with a negative priority
// first (lowest first), then scene-graph listeners in reverse drawing order (topmost node
// first; only while their node is running and not paused), then fixed-priority listeners
// with a positive priority. Adding or removing listeners during a dispatch is safe: a
// removed listener gets nothing more, an added one takes part from the next dispatch.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/ref_ptr.h"

namespace engine {

class Event;
class EventCustom;
class EventListener;
class EventListenerCustom;
class Node;

class EventDispatcher {
 public:
  EventDispatcher();
  ~EventDispatcher();

  // The listener follows the node: it hears events while the node runs, drawn order decides.
  void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
  // priority must not be 0 (reserved for scene-graph listeners).
  void addEventListenerWithFixedPriority(EventListener* listener, int priority);
  EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                              std::function<void(EventCustom*)> callback);

  void removeEventListener(EventListener* listener);
  void removeCustomEventListeners(const std::string& eventName);
  void removeEventListenersForTarget(Node* target, bool recursive = false);
  void removeAllEventListeners();

  void pauseEventListenersForTarget(Node* target, bool recursive = false);
  void resumeEventListenersForTarget(Node* target, bool recursive = false);

  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }

  void dispatchEvent(Event* event);
  // Builds the event, dispatches it and records it in the trace.
  void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

 private:
  struct Impl;
  Impl* impl = nullptr;
  bool enabled_ = true;
};

}  // namespace engine
