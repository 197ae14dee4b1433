// Speed: runs an interval action faster or slower by scaling the frame time handed to it.
// The speed may change while it runs; the new one applies from the next step. Speed 0
// pauses the inner action (it gets no step at all, so not even an instant part fires);
// negative speeds count as 0, since actions only run forwards.
#pragma once

#include "engine/actions/action.h"
#include "engine/core/ref_ptr.h"

namespace engine {

class Speed : public Action {
 public:
  // A null action gives null with a diagnostic on stderr.
  static Speed* create(ActionInterval* action, float speed);
  Speed* clone() const override;
  bool isDone() const override { return inner->isDone(); }
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;

  float getSpeed() const { return speed; }
  void setSpeed(float s);
  ActionInterval* getInnerAction() const { return inner.get(); }

 private:
  Speed() = default;

  RefPtr<ActionInterval> inner;
  float speed = 1;
};

}  // namespace engine
