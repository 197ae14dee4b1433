// Delivers touch, keyboard and custom events to listeners.
//
// Listeners are ordered by priority: fixed-priority listeners with a negative priority
// first (lowest first), then scene-graph listeners in reverse drawing order (topmost node
// first; only while their node is running and not paused; the latest added first among the
// listeners of one node), then fixed-priority listeners with a positive priority (lowest
// first; equal priorities in the order they were added).
//
// Touches, one by one: every live listener in order is asked on began; one that returns true
// claims the touch id, and if it swallows, nobody after it is asked. Moves and the end go only
// to the claimers, in the same order; a touch nobody claimed is dropped after its began.
//
// Adding or removing listeners during a dispatch is safe: a removed listener gets nothing
// more, an added one takes part from the next dispatch. Each dispatch works on its own
// snapshot, so an event dispatched from inside a callback is delivered in full at once.
// The dispatcher retains its listeners; listeners do not retain their nodes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "engine/input/event_listener.h"

namespace engine {

class Event;
class EventCustom;
class EventKeyboard;
class EventListenerCustom;
class EventTouch;
class Node;

class EventDispatcher {
 public:
  EventDispatcher();
  ~EventDispatcher();
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  // The listener follows the node: it hears events while the node runs, drawn order decides.
  void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
  // priority must not be 0 (reserved for scene-graph listeners).
  void addEventListenerWithFixedPriority(EventListener* listener, int priority);
  // A fixed-priority (1) listener for one custom event name.
  EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                              std::function<void(EventCustom*)> callback);

  void removeEventListener(EventListener* listener);
  void removeCustomEventListeners(const std::string& eventName);
  void removeEventListenersForTarget(Node* target, bool recursive = false);
  void removeAllEventListeners();

  void pauseEventListenersForTarget(Node* target, bool recursive = false);
  void resumeEventListenersForTarget(Node* target, bool recursive = false);

  void setEnabled(bool on) { enabled = on; }
  bool isEnabled() const { return enabled; }

  // Custom events are also recorded in the trace, with their typed payload if they have one.
  void dispatchEvent(Event* event);
  // Builds the event, dispatches it and records it in the trace. A raw pointer is recorded
  // without a payload; the typed forms below record theirs and hand listeners a pointer to
  // the value (std::string*, int*, float*) that is valid during the dispatch.
  void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);
  void dispatchCustomEvent(const std::string& eventName, const std::string& payload);
  void dispatchCustomEvent(const std::string& eventName, int payload);
  void dispatchCustomEvent(const std::string& eventName, float payload);
  // Whether a dispatch of that custom event now would reach anyone (a payload that passes
  // ownership to the listener is dropped by its poster when nobody would take it).
  bool hasLiveCustomListener(const std::string& eventName) const;

 private:
  using Snapshot = std::vector<RefPtr<EventListener>>;

  void add(EventListener* listener, Node* node, int priority);
  // Unregisters every listener the predicate picks; releases them only once the list is whole
  // again, because a release can destroy a node whose destructor comes back here.
  void removeIf(const std::function<bool(const EventListener&)>& pick);
  // Registered listeners the predicate picks, in delivery order.
  Snapshot orderedListeners(const std::function<bool(const EventListener&)>& pick);
  // Registered, enabled, and for scene-graph listeners on a running, unpaused node.
  bool isLive(const EventListener& listener) const;
  static std::vector<Node*> subtree(Node* root, bool recursive);

  void forgetClaimEverywhere(int touchId);
  void dispatchTouchEvent(EventTouch& event);
  void dispatchKeyboardEvent(EventKeyboard& event);
  void dispatchCustomEventObject(EventCustom& event);
  void traceCustomEvent(const EventCustom& event) const;

  std::vector<RefPtr<EventListener>> listeners;  // in order of registration
  // Nodes paused now, so that a listener added to a paused node starts paused.
  std::unordered_set<const Node*> pausedTargets;
  uint64_t nextSerial = 1;
  bool enabled = true;
};

}  // namespace engine
