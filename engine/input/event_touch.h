// EventTouch: a phase of one or more touches. Listeners handle each touch on its own.
#pragma once

#include <vector>

#include "engine/input/event.h"

namespace engine {

class Touch;

class EventTouch : public Event {
 public:
  enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };

  EventTouch(EventCode eventCode, std::vector<Touch*> eventTouches)
      : Event(Type::TOUCH), code(eventCode), touches(std::move(eventTouches)) {}

  EventCode getEventCode() const { return code; }
  const std::vector<Touch*>& getTouches() const { return touches; }

 private:
  EventCode code;
  std::vector<Touch*> touches;
};

// "began", "moved", "ended" or "cancelled", as the trace writes it.
const char* touchPhaseName(EventTouch::EventCode code);

}  // namespace engine
