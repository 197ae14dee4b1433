// Rotations in degrees, clockwise positive: RotateBy (by an angle) and RotateTo (to an angle,
// the shorter way round). Every step goes through the node's virtual setRotation, so a node
// that overrides it (to counter-turn what it carries, say) sees every step.
#pragma once

#include "engine/actions/action.h"

namespace engine {

class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(float duration, float degrees);
  RotateBy* clone() const override;
  RotateBy* reverse() const;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  RotateBy() = default;
  float angle = 0;

 private:
  float startAngle = 0;
};

class RotateTo : public RotateBy {
 public:
  static RotateTo* create(float duration, float degrees);
  RotateTo* clone() const override;
  RotateBy* reverse() const = delete;
  // Sets the turn to the destination minus the current angle brought into -180..180, and
  // ends at the current angle plus that turn (so 350 to 10 turns 20 degrees and ends at 370).
  void startWithTarget(Node* target) override;

 private:
  RotateTo() = default;
  float destination = 0;
};

}  // namespace engine
