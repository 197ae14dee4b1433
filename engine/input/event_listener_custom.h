// EventListenerCustom: hears the custom events of one name.
#pragma once

#include <functional>
#include <string>

#include "engine/input/event_listener.h"

namespace engine {

class EventCustom;

class EventListenerCustom : public EventListener {
 public:
  static EventListenerCustom* create(const std::string& eventName,
                                     std::function<void(EventCustom*)> callback);
  EventListenerCustom* clone() const override;

  const std::string& getEventName() const { return eventName; }

  // Can be replaced after creation; clone() copies whatever it holds at that moment.
  std::function<void(EventCustom*)> onEvent;

 private:
  friend class EventDispatcher;
  // Private, so outside code has to go through create().
  EventListenerCustom(std::string name, std::function<void(EventCustom*)> callback)
      : EventListener(Type::CUSTOM), onEvent(std::move(callback)), eventName(std::move(name)) {}

  // Has no setter: to hear another name, a new listener is needed.
  std::string eventName;
};

}  // namespace engine
