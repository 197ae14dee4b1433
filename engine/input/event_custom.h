// EventCustom: a named event with an optional payload, the way game parts talk to each other
// ("AUDIO_FINISH", "OPEN_CHAR", ...).
//
// The payload is a pointer the listener casts back. Strings, ints and floats are better posted
// as typed payloads: the event then keeps the value, getUserData() points at it (a std::string*,
// int* or float*) and the trace can record it. A raw pointer is the poster's to keep alive.
#pragma once

#include <string>
#include <variant>

#include "engine/input/event.h"

namespace engine {

class EventCustom : public Event {
 public:
  using Payload = std::variant<std::monostate, std::string, int, float>;

  explicit EventCustom(std::string name) : Event(Type::CUSTOM), eventName(std::move(name)) {}

  const std::string& getEventName() const { return eventName; }

  // A raw payload; drops a typed one.
  void setUserData(void* data);
  void* getUserData() const { return userData; }

  void setPayload(std::string text);
  void setPayload(int number);
  void setPayload(float number);
  const Payload& getPayload() const { return payload; }
  // The typed payload, or null when the event carries none of that type.
  const std::string* getString() const { return std::get_if<std::string>(&payload); }
  const int* getInt() const { return std::get_if<int>(&payload); }
  const float* getFloat() const { return std::get_if<float>(&payload); }

 private:
  std::string eventName;
  Payload payload;
  void* userData = nullptr;
};

}  // namespace engine
