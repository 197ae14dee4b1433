// Moves: MoveBy (a relative move) and MoveTo (to a point).
//
// Both add their own displacement since their previous step to wherever the node is, so a
// move composes with another move or a jump running on the same node at the same time.
// Alone, MoveTo lands exactly on its point.
#pragma once

#include "engine/actions/action.h"
#include "engine/core/math.h"

namespace engine {

class MoveBy : public ActionInterval {
 public:
  static MoveBy* create(float duration, const Vec2& delta);
  MoveBy* clone() const override;
  MoveBy* reverse() const;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  MoveBy() = default;
  // The displacement, and where the move ends if nothing else moves the node (set at start).
  Vec2 delta{0, 0};
  Vec2 endPosition{0, 0};

 private:
  Vec2 startPosition{0, 0};
  // What other actions (or the game) have moved the node by since the start.
  Vec2 drift{0, 0};
  Vec2 previousPosition{0, 0};
};

class MoveTo : public MoveBy {
 public:
  static MoveTo* create(float duration, const Vec2& position);
  MoveTo* clone() const override;
  // The way back depends on where the move starts, unknown until then.
  MoveBy* reverse() const = delete;
  void startWithTarget(Node* target) override;

 private:
  MoveTo() = default;
  Vec2 destination{0, 0};
};

}  // namespace engine
