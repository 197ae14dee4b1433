// Keeps a frame hook on the current director and notices when that director is destroyed.
//
// The director offers no way to remove a hook, so the hook holds a token: when the director
// dies its hooks die with it, the token's destructor reports it (on the main thread, from
// inside the director's destructor) and the link can attach to the next director.
#pragma once

#include <functional>
#include <memory>

namespace engine {

class Director;

class DirectorLink {
 public:
  ~DirectorLink();

  bool isAttached() const { return !token.expired(); }
  // Adds `hook` to the director's frame; `onGone` runs when that director is destroyed.
  void attach(Director* director, std::function<void(float dt)> hook, std::function<void()> onGone);
  // Silences the hook and the gone report of the current attachment.
  void detach();

 private:
  struct Token;
  std::weak_ptr<Token> token;
};

}  // namespace engine
