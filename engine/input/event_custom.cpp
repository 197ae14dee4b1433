#include "engine/input/event_custom.h"

namespace engine {

void EventCustom::setUserData(void* data) {
  payload = std::monostate{};
  userData = data;
}

// userData points into the variant, which stays put for as long as the event lives.
void EventCustom::setPayload(std::string text) {
  payload = std::move(text);
  userData = std::get_if<std::string>(&payload);
}

void EventCustom::setPayload(int number) {
  payload = number;
  userData = std::get_if<int>(&payload);
}

void EventCustom::setPayload(float number) {
  payload = number;
  userData = std::get_if<float>(&payload);
}

}  // namespace engine
