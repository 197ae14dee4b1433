// Tutorial: the hint that shows the child to swipe over the figure area (which opens the
// 360-degree view): a double arrow with a hand that slides along it. The owner fades the whole
// hint in and out around the swipe; the hand follows the arrow's opacity.
#pragma once

#include "engine/actions/action.h"
#include "engine/nodes/sprite.h"

class Tutorial : public engine::Sprite {
 public:
  // Null when the arrow image cannot be loaded.
  static Tutorial* create();

  // The swipe, targeted at the hand: to (690, 100) in 1 s and back to (220, 100) in 1 s,
  // three times. Whoever runs it, only the hand moves.
  engine::FiniteTimeAction* getAction() const;
  // Puts the hand back at its start; a running swipe is not stopped (the owner does that).
  void reset();

  // The arrow and the hand together.
  void setOpacity(uint8_t opacity) override;

  engine::Sprite* getHand() const { return hand; }

 protected:
  Tutorial() = default;

 private:
  engine::Sprite* hand = nullptr;  // child of the arrow
};
