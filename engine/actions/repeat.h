// Repeat (a number of times) and RepeatForever: run an action again and again.
//
// Each loop starts the inner action afresh (startWithTarget), so "To" actions start from
// where the previous loop left the node. Loop boundaries are multiples of the inner duration
// on the repeat's own time line: the time left over when a loop ends goes on to the next in
// the same step, and a thousand loops end exactly a thousand durations after the start.
#pragma once

#include "engine/actions/action.h"
#include "engine/core/ref_ptr.h"

namespace engine {

class Repeat : public ActionInterval {
 public:
  // A null action gives null with a diagnostic on stderr.
  static Repeat* create(FiniteTimeAction* action, unsigned times);
  Repeat* clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void advanceTo(double seconds) override;
  void update(float t) override;
  FiniteTimeAction* getInnerAction() const { return inner.get(); }

 private:
  Repeat() = default;

  RefPtr<FiniteTimeAction> inner;
  unsigned times = 1;
  unsigned loop = 0;
  bool innerRunning = false;
};

// Endless: its duration is infinite and it is never done; it ends when it is stopped.
// An instant inner action runs once per step.
class RepeatForever : public ActionInterval {
 public:
  // A null action gives null with a diagnostic on stderr.
  static RepeatForever* create(FiniteTimeAction* action);
  RepeatForever* clone() const override;
  bool isDone() const override { return false; }
  void startWithTarget(Node* target) override;
  void stop() override;
  void advanceTo(double seconds) override;
  FiniteTimeAction* getInnerAction() const { return inner.get(); }

 private:
  RepeatForever() = default;

  RefPtr<FiniteTimeAction> inner;
  // Start of the current loop on this action's time line.
  double loopStart = 0;
  bool innerRunning = false;
};

}  // namespace engine
