/*
 * Tracks the most recently constructed application; destroying an older one leaves the pointer
 * alone.
 */
#include "engine/core/application.h"

namespace engine {

namespace {
Application* current = nullptr;
}  // namespace

Application::Application() {
  current = this;
}

Application::~Application() {
  if (current == this) current = nullptr;
}

Application* Application::getInstance() {
  return current;
}

}  // namespace engine
