// Jumps: JumpBy (hops ending at an offset) and JumpTo (hops ending at a point).
//
// A jump moves linearly towards its end while hopping: with frac = fmod(t * jumps, 1) the
// height above the straight line is height * 4 * frac * (1 - frac), a parabola per hop.
// Like the moves, a jump adds its displacement since its previous step to wherever the node
// is, so it composes with a move running at the same time.
#pragma once

#include "engine/actions/action.h"
#include "engine/core/math.h"

namespace engine {

class JumpBy : public ActionInterval {
 public:
  static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
  JumpBy* clone() const override;
  JumpBy* reverse() const;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  JumpBy() = default;
  Vec2 delta{0, 0};
  Vec2 endPosition{0, 0};
  float height = 0;
  int jumps = 1;

 private:
  Vec2 startPosition{0, 0};
  Vec2 drift{0, 0};
  Vec2 previousPosition{0, 0};
};

class JumpTo : public JumpBy {
 public:
  static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
  JumpTo* clone() const override;
  JumpBy* reverse() const = delete;
  void startWithTarget(Node* target) override;

 private:
  JumpTo() = default;
  Vec2 destination{0, 0};
};

}  // namespace engine
