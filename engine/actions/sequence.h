// Sequence: its parts one after another on one time line; the duration is their sum.
//
// A part starts when the one before it ends, in the same step, and the time left over in
// that step goes on to it, so instant parts placed after an interval fire in the frame in
// which the interval reaches its end, instant parts at the start fire on the first step, and
// several zero-length parts in a row fire in the same step, in order. The first part starts
// with the sequence (as if it ran alone); later ones when they are reached, so a "To" action
// starts from where the parts before it left the node.
#pragma once

#include <vector>

#include "engine/actions/action.h"
#include "engine/core/ref_ptr.h"

namespace engine {

class Sequence : public ActionInterval {
 public:
  // Null parts are left out with a diagnostic on stderr.
  static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
  template <class... Actions>
  static Sequence* create(Actions*... actions) {
    return create(std::vector<FiniteTimeAction*>{actions...});
  }
  Sequence* clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void advanceTo(double seconds) override;
  // Under an easing: the eased progress is a point on the sequence's time line.
  void update(float t) override;
  size_t getActionCount() const { return actions.size(); }

 private:
  Sequence() = default;

  std::vector<RefPtr<FiniteTimeAction>> actions;
  // When each part starts, in seconds from the start of the sequence.
  std::vector<double> starts;
  size_t current = 0;
  bool currentRunning = false;
};

}  // namespace engine
