// Spawn: its parts all at once, from the same start; the duration is the longest part's.
// Each part ends (update(1), then stop) in the step that reaches its own duration.
#pragma once

#include <vector>

#include "engine/actions/action.h"
#include "engine/core/ref_ptr.h"

namespace engine {

class Spawn : public ActionInterval {
 public:
  // Null parts are left out with a diagnostic on stderr.
  static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
  template <class... Actions>
  static Spawn* create(Actions*... actions) {
    return create(std::vector<FiniteTimeAction*>{actions...});
  }
  Spawn* clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void advanceTo(double seconds) override;
  void update(float t) override;

 private:
  Spawn() = default;

  struct Part {
    RefPtr<FiniteTimeAction> action;
    bool running = false;
  };
  std::vector<Part> parts;
};

}  // namespace engine
