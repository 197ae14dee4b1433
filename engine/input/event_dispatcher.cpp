/*
 * Keeps the registered listeners in one list and delivers touch, key and custom events to them.
 * dispatchEvent() branches on the event type; each path takes an ordered snapshot of the matching
 * listeners and asks isLive() again before each call, since a callback may remove, disable or
 * pause the ones still to come. Registration, removal and pausing set the flags that isLive()
 * reads. Touches add a claim step: a listener that accepts a began is called for the later phases
 * of that touch id.
 */
#include "engine/input/event_dispatcher.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <unordered_map>

#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/input/event_custom.h"
#include "engine/input/event_keyboard.h"
#include "engine/input/event_listener_custom.h"
#include "engine/input/event_listener_keyboard.h"
#include "engine/input/event_listener_touch_one_by_one.h"
#include "engine/input/event_touch.h"
#include "engine/input/touch.h"
#include "engine/trace/trace.h"

namespace engine {

namespace {
// Where each node of the running scene is drawn: global z first, then scene-graph order.
std::unordered_map<const Node*, size_t> drawingOrderOfRunningScene() {
  // A higher number means drawn later, so on top. Without a director or a running scene the map
  // stays empty, and scene-graph listeners then hear nothing.
  std::unordered_map<const Node*, size_t> order;
  Director* director = Director::peekInstance();
  Scene* scene = director ? director->getRunningScene() : nullptr;
  if (!scene) return order;
  std::vector<Node*> nodes;
  scene->walkInDrawOrder([&nodes](Node* node) { nodes.push_back(node); });
  // The sort must be stable to keep the walk's order among equal global z. Nodes walked as A (z
  // 0), B (z 1), C (z 0) end up as A, C, B, numbered 0, 1, 2.
  std::stable_sort(nodes.begin(), nodes.end(), [](const Node* a, const Node* b) {
    return a->getGlobalZOrder() < b->getGlobalZOrder();
  });
  for (size_t i = 0; i < nodes.size(); ++i)
    order[nodes[i]] = i;
  return order;
}

// Floats are recorded by their shortest decimal form, so 0.3f reads 0.3 and not 0.30000001.
double shortestDecimal(float number) {
  char text[32];
  // to_chars writes no terminator, so one byte is held back for the zero that strtod needs.
  const auto result = std::to_chars(text, text + sizeof text - 1, number);
  *result.ptr = '\0';
  return std::strtod(text, nullptr);
}
}  // namespace

// Goes through the whole list and not a dispatch snapshot, so listeners that are paused, disabled
// or added during the dispatch lose the claim too.
void EventDispatcher::forgetClaimEverywhere(int touchId) {
  for (const RefPtr<EventListener>& listener : listeners) {
    if (listener->getType() != EventListener::Type::TOUCH_ONE_BY_ONE) continue;
    auto& ids = static_cast<EventListenerTouchOneByOne&>(*listener).claimedTouchIds;
    std::erase(ids, touchId);
  }
}

EventDispatcher::EventDispatcher() = default;

// Listeners still registered go with the dispatcher; they must not point at it any more.
EventDispatcher::~EventDispatcher() {
  removeAllEventListeners();
}

// ---- registration ----

void EventDispatcher::add(EventListener* listener, Node* node, int priority) {
  if (!listener) {
    Log::diagnostic("EventDispatcher", "cannot add a null listener");
    return;
  }
  // Node, priority, serial and claims are stored in the listener itself, so it can hold only one
  // registration at a time.
  if (listener->registered) {
    Log::diagnostic("EventDispatcher", "the listener is already added; add a clone instead");
    return;
  }
  listener->node = node;
  listener->fixedPriority = priority;
  // A node paused earlier passes the pause on to listeners it gets later. Fixed-priority listeners
  // have no node and start unpaused.
  listener->paused = node && pausedTargets.count(node) > 0;
  listener->registered = true;
  // The serial grows with each registration and settles the order of listeners on the same node,
  // newest first.
  listener->serial = nextSerial++;
  // Claims from an earlier registration ended with it.
  if (listener->type == EventListener::Type::TOUCH_ONE_BY_ONE)
    static_cast<EventListenerTouchOneByOne*>(listener)->claimedTouchIds.clear();
  listeners.emplace_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
  if (!node) {
    Log::diagnostic("EventDispatcher", "a scene-graph listener needs a node");
    return;
  }
  add(listener, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
  if (priority == 0) {
    Log::diagnostic("EventDispatcher", "fixed priority 0 is reserved for scene-graph listeners");
    return;
  }
  add(listener, nullptr, priority);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(
    const std::string& eventName, std::function<void(EventCustom*)> callback) {
  EventListenerCustom* listener = EventListenerCustom::create(eventName, std::move(callback));
  // Priority 1 places the callback after the negative and the scene-graph listeners, and ahead of
  // higher fixed priorities. The returned pointer is what removeEventListener() takes to undo
  // this.
  addEventListenerWithFixedPriority(listener, 1);
  return listener;
}

// All removals come through here. The flag is cleared as well as the entry taken out, because a
// dispatch in progress may still hold the listener in its snapshot and relies on isLive() to skip
// it. The remaining listeners keep their order.
void EventDispatcher::removeIf(const std::function<bool(const EventListener&)>& pick) {
  std::vector<RefPtr<EventListener>> removed;
  std::vector<RefPtr<EventListener>> kept;
  kept.reserve(listeners.size());
  for (RefPtr<EventListener>& listener : listeners) {
    if (pick(*listener)) {
      listener->registered = false;
      // Cleared only after pick has run, as the predicate for targets compares the node.
      listener->node = nullptr;
      removed.push_back(std::move(listener));
    } else {
      kept.push_back(std::move(listener));
    }
  }
  listeners.swap(kept);
  // `removed` is released here, with the list already consistent.
}

void EventDispatcher::removeEventListener(EventListener* listener) {
  if (!listener) return;
  // The pointer is only compared, not followed; a listener that is not in the list changes
  // nothing.
  removeIf([listener](const EventListener& l) { return &l == listener; });
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
  removeIf([&eventName](const EventListener& l) {
    return l.getType() == EventListener::Type::CUSTOM &&
           static_cast<const EventListenerCustom&>(l).getEventName() == eventName;
  });
}

std::vector<Node*> EventDispatcher::subtree(Node* root, bool recursive) {
  std::vector<Node*> nodes{root};
  if (!recursive) return nodes;
  // The vector grows while it is walked, so the loop goes by index; an iterator would break when
  // push_back reallocates. The result is breadth first: a root with children a and b, where a has
  // a child c, gives root, a, b, c.
  for (size_t i = 0; i < nodes.size(); ++i)
    for (Node* child : nodes[i]->getChildren())
      nodes.push_back(child);
  return nodes;
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
  if (!target) return;
  const std::vector<Node*> nodes = subtree(target, recursive);
  const std::unordered_set<const Node*> targets(nodes.begin(), nodes.end());
  // A dying node (its destructor calls here with the count at 0) is forgotten, so the set does
  // not grow; a living one stays paused for the listeners it gets later.
  for (const Node* node : targets)
    if (node->getReferenceCount() == 0) pausedTargets.erase(node);
  removeIf([&targets](const EventListener& l) { return l.node && targets.count(l.node) > 0; });
}

void EventDispatcher::removeAllEventListeners() {
  // pausedTargets is left as it is, so a paused node still pauses listeners added after this.
  removeIf([](const EventListener&) { return true; });
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
  if (!target) return;
  for (Node* node : subtree(target, recursive)) {
    // The node is remembered even when it has no listeners yet, since add() looks it up here.
    pausedTargets.insert(node);
    for (auto& listener : listeners)
      if (listener->node == node) listener->paused = true;
  }
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
  if (!target) return;
  for (Node* node : subtree(target, recursive)) {
    // Pauses are not counted: the set holds a node once, so one resume ends any number of them. A
    // resume that is not recursive leaves descendants paused by a recursive pause as they are.
    pausedTargets.erase(node);
    for (auto& listener : listeners)
      if (listener->node == node) listener->paused = false;
  }
}

// ---- ordering ----

bool EventDispatcher::isLive(const EventListener& listener) const {
  // The registered test is what keeps a listener removed in mid-dispatch from being called.
  // Pausing and the running state apply only to listeners with a node.
  if (!listener.registered || !listener.enabled) return false;
  if (!listener.node) return true;
  return !listener.paused && listener.node->isRunning();
}

EventDispatcher::Snapshot EventDispatcher::orderedListeners(
    const std::function<bool(const EventListener&)>& pick) {
  // The groups are joined as negative, scene graph, positive. Fixed priorities 5, -2 and 1 with
  // one node listener are called as -2, the node, 1, 5. The result is a copy, so a listener added
  // by a callback first hears the next event.
  Snapshot negative, sceneGraph, positive;
  for (const RefPtr<EventListener>& listener : listeners) {
    if (!pick(*listener)) continue;
    if (listener->node)
      sceneGraph.push_back(listener);
    else if (listener->fixedPriority < 0)
      negative.push_back(listener);
    else
      positive.push_back(listener);
  }
  auto byPriority = [](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
    return a->fixedPriority < b->fixedPriority;
  };
  // Stable, so listeners of equal priority are called in the order they were added.
  std::stable_sort(negative.begin(), negative.end(), byPriority);
  std::stable_sort(positive.begin(), positive.end(), byPriority);

  if (!sceneGraph.empty()) {
    // The scene is walked only when a scene-graph listener matches, and anew for each event, so
    // changes in z order or parents count at once.
    const auto order = drawingOrderOfRunningScene();
    // Nodes outside the running scene (a covered scene, a detached branch) hear nothing.
    std::erase_if(sceneGraph,
                  [&order](const RefPtr<EventListener>& l) { return order.count(l->node) == 0; });
    // The topmost node comes first: one drawn at place 7 hears the event before one at place 2.
    // The erase above guarantees that at() finds every node left here.
    std::sort(sceneGraph.begin(), sceneGraph.end(),
              [&order](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
                const size_t da = order.at(a->node), db = order.at(b->node);
                if (da != db) return da > db;
                return a->serial > b->serial;
              });
  }

  Snapshot result = std::move(negative);
  result.insert(result.end(), sceneGraph.begin(), sceneGraph.end());
  result.insert(result.end(), positive.begin(), positive.end());
  return result;
}

// ---- dispatching ----

void EventDispatcher::dispatchEvent(Event* event) {
  // A disabled dispatcher drops the event entirely; a custom one is then not traced either.
  if (!enabled || !event) return;
  // The casts are unchecked and rely on each event class passing its own type to the base
  // constructor.
  switch (event->getType()) {
    case Event::Type::TOUCH:
      dispatchTouchEvent(static_cast<EventTouch&>(*event));
      break;
    case Event::Type::KEYBOARD:
      dispatchKeyboardEvent(static_cast<EventKeyboard&>(*event));
      break;
    case Event::Type::CUSTOM:
      dispatchCustomEventObject(static_cast<EventCustom&>(*event));
      break;
  }
}

void EventDispatcher::dispatchTouchEvent(EventTouch& event) {
  // One snapshot serves all touches of the event, while claims and liveness are checked per touch.
  Snapshot ordered = orderedListeners(
      [](const EventListener& l) { return l.getType() == EventListener::Type::TOUCH_ONE_BY_ONE; });
  const EventTouch::EventCode code = event.getEventCode();
  // The touches outlive any callback that would end them at the host.
  std::vector<RefPtr<Touch>> touches(event.getTouches().begin(), event.getTouches().end());

  for (const RefPtr<Touch>& touch : touches) {
    if (!touch) continue;
    const int id = touch->getId();
    // A began without an end before it (straight from a host) voids the old claims of the id.
    if (code == EventTouch::EventCode::BEGAN) forgetClaimEverywhere(id);
    for (const RefPtr<EventListener>& entry : ordered) {
      auto& listener = static_cast<EventListenerTouchOneByOne&>(*entry);
      if (!isLive(listener)) continue;
      event.setCurrentTarget(listener.node);
      if (code == EventTouch::EventCode::BEGAN) {
        // Without onTouchBegan a listener cannot claim the touch, so its other touch callbacks are
        // not reached for it.
        if (!listener.onTouchBegan) continue;
        const bool claimed = listener.onTouchBegan(touch.get(), &event);
        // The callback may have removed its own listener; a removed one holds nothing.
        if (claimed && listener.registered) {
          listener.claimedTouchIds.push_back(id);
          // Swallowing hides only this touch from the listeners below; the next touch of the event
          // starts again at the top of the order.
          if (listener.swallowTouches) break;
        }
      } else {
        if (!listener.isClaimed(id)) continue;
        const auto& callback = code == EventTouch::EventCode::MOVED   ? listener.onTouchMoved
                               : code == EventTouch::EventCode::ENDED ? listener.onTouchEnded
                                                                      : listener.onTouchCancelled;
        // No swallowing here: every claimer hears the end of what it claimed.
        if (callback) callback(touch.get(), &event);
      }
      if (event.isStopped()) break;
    }
    event.setCurrentTarget(nullptr);
    // Claims end with the touch even if a listener stopped the event or a claimer was not live to
    // hear it, so a later touch with the same id starts fresh.
    if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED)
      forgetClaimEverywhere(id);
    // A stop applies to the whole event, so the touches after this one are not delivered.
    if (event.isStopped()) break;
  }
}

void EventDispatcher::dispatchKeyboardEvent(EventKeyboard& event) {
  // Keys have no claims: a release goes to whichever listeners are live at that moment, whether or
  // not they heard the press.
  Snapshot ordered = orderedListeners(
      [](const EventListener& l) { return l.getType() == EventListener::Type::KEYBOARD; });
  for (const RefPtr<EventListener>& entry : ordered) {
    auto& listener = static_cast<EventListenerKeyboard&>(*entry);
    if (!isLive(listener)) continue;
    event.setCurrentTarget(listener.node);
    const auto& callback = event.isPressed() ? listener.onKeyPressed : listener.onKeyReleased;
    if (callback) callback(event.getKeyCode(), &event);
    if (event.isStopped()) break;
  }
  event.setCurrentTarget(nullptr);
}

// Looks only at name and flags. Unlike orderedListeners(), it does not check that a node is part
// of the running scene's draw order.
bool EventDispatcher::hasLiveCustomListener(const std::string& eventName) const {
  for (const RefPtr<EventListener>& listener : listeners) {
    if (listener->getType() != EventListener::Type::CUSTOM || !isLive(*listener)) continue;
    if (static_cast<const EventListenerCustom&>(*listener).getEventName() == eventName) return true;
  }
  return false;
}

void EventDispatcher::dispatchCustomEventObject(EventCustom& event) {
  // Written before delivery, so an event posted by one of the callbacks follows its cause in the
  // trace, and an event without listeners is recorded too.
  traceCustomEvent(event);
  Snapshot ordered = orderedListeners([&event](const EventListener& l) {
    return l.getType() == EventListener::Type::CUSTOM &&
           static_cast<const EventListenerCustom&>(l).getEventName() == event.getEventName();
  });
  for (const RefPtr<EventListener>& entry : ordered) {
    auto& listener = static_cast<EventListenerCustom&>(*entry);
    if (!isLive(listener)) continue;
    event.setCurrentTarget(listener.node);
    if (listener.onEvent) listener.onEvent(&event);
    if (event.isStopped()) break;
  }
  event.setCurrentTarget(nullptr);
}

void EventDispatcher::traceCustomEvent(const EventCustom& event) const {
  Trace& trace = Trace::getInstance();
  if (!trace.isOpen()) return;
  nlohmann::json fields = {{"name", event.getEventName()}};
  // The variant holds one alternative at a time, so at most one of the three getters gives a
  // value. A raw pointer leaves the record without a payload field.
  if (const std::string* text = event.getString()) fields["payload"] = *text;
  if (const int* number = event.getInt()) fields["payload"] = *number;
  if (const float* number = event.getFloat()) fields["payload"] = shortestDecimal(*number);
  trace.write("event", fields);
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
  EventCustom event(eventName);
  // Delivery finishes before this returns, so userData has to stay valid only for the call unless
  // a listener keeps it.
  event.setUserData(userData);
  dispatchEvent(&event);
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName,
                                          const std::string& payload) {
  EventCustom event(eventName);
  // The event holds its own copy of the text and goes away on return, so a listener that needs the
  // text later must copy it.
  event.setPayload(payload);
  dispatchEvent(&event);
}

// The argument's type decides which getter works: 3 is read with getInt() and 3.0f with
// getFloat(), and the other getters return null.
void EventDispatcher::dispatchCustomEvent(const std::string& eventName, int payload) {
  EventCustom event(eventName);
  event.setPayload(payload);
  dispatchEvent(&event);
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, float payload) {
  EventCustom event(eventName);
  event.setPayload(payload);
  dispatchEvent(&event);
}

}  // namespace engine
