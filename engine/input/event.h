// Event: what every dispatched event shares — its type, a stop flag a listener can raise to
// keep the event from later listeners, and the node of the listener being called.
// Events live on the stack of whoever dispatches them; they are not reference counted.
#pragma once

namespace engine {

class Node;

class Event {
 public:
  enum class Type { TOUCH, KEYBOARD, CUSTOM };

  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  virtual ~Event() = default;

  Type getType() const { return type; }

  // No listener after the current one receives this event.
  void stopPropagation() { stopped = true; }
  bool isStopped() const { return stopped; }

  // The node of the listener being called; null for fixed-priority listeners.
  Node* getCurrentTarget() const { return currentTarget; }
  void setCurrentTarget(Node* node) { currentTarget = node; }

 protected:
  explicit Event(Type eventType) : type(eventType) {}

 private:
  Type type;
  bool stopped = false;
  Node* currentTarget = nullptr;
};

}  // namespace engine
