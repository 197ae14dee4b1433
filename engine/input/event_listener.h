// EventListener: what the dispatcher calls. Each listener hears either while its node is on
// the stage (scene-graph priority, ordered by drawing) or always (a fixed priority). It keeps
// no reference to its node: the node's destructor removes the node's listeners.
#pragma once

#include <cstdint>

#include "engine/core/ref.h"

namespace engine {

class Node;

class EventListener : public Ref {
 public:
  enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD, CUSTOM };

  Type getType() const { return type; }

  // A disabled listener stays registered but is skipped.
  void setEnabled(bool on) { enabled = on; }
  bool isEnabled() const { return enabled; }

  // Follows the node's pause() and resume(); kept by the dispatcher.
  bool isPaused() const { return paused; }

  // The node for scene-graph priority; null for fixed-priority listeners and after removal.
  Node* getAssociatedNode() const { return node; }
  // 0 for scene-graph listeners.
  int getFixedPriority() const { return fixedPriority; }
  bool isRegistered() const { return registered; }

  // A fresh listener with the same callbacks and settings, not registered anywhere.
  virtual EventListener* clone() const = 0;

 protected:
  explicit EventListener(Type listenerType) : type(listenerType) {}

 private:
  friend class EventDispatcher;

  Type type;
  bool enabled = true;
  bool paused = false;
  Node* node = nullptr;
  int fixedPriority = 0;
  bool registered = false;
  // Order of registration: among listeners of one node, the latest goes first.
  uint64_t serial = 0;
};

}  // namespace engine
