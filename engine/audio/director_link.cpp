/*
 * The lambda handed to the director holds the lasting reference to the token while the link only
 * watches it, so detach empties a token it cannot destroy.
 */
#include "engine/audio/director_link.h"

#include "engine/core/director.h"

namespace engine {

struct DirectorLink::Token {
  std::function<void(float)> hook;
  std::function<void()> onGone;
  ~Token() {
    if (onGone) onGone();
  }
};

DirectorLink::~DirectorLink() {
  detach();
}

void DirectorLink::attach(Director* director, std::function<void(float dt)> hook,
                          std::function<void()> onGone) {
  detach();
  auto fresh = std::make_shared<Token>();
  fresh->hook = std::move(hook);
  fresh->onGone = std::move(onGone);
  token = fresh;
  director->addFrameHook([fresh](float dt) {
    // A copy, because the hook may detach (and so clear) itself while it runs.
    auto hook = fresh->hook;
    if (hook) hook(dt);
  });
}

void DirectorLink::detach() {
  if (auto current = token.lock()) {
    current->hook = nullptr;
    // Cleared too, or the token's destructor would later report a director this link has already
    // left.
    current->onGone = nullptr;
  }
  token.reset();
}

}  // namespace engine
