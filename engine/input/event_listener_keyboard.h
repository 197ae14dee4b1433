// EventListenerKeyboard: key presses and releases, with the key and the event.
#pragma once

#include <functional>

#include "engine/input/event_keyboard.h"
#include "engine/input/event_listener.h"

namespace engine {

class EventListenerKeyboard : public EventListener {
 public:
  static EventListenerKeyboard* create();
  EventListenerKeyboard* clone() const override;

  std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
  std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

 private:
  friend class EventDispatcher;
  EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

}  // namespace engine
