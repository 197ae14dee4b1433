// GPNode: what the player hands a step so that it can build its record — the state before the
// step and the sprites showing it, already scaled and placed.
#pragma once

#include <vector>

#include "engine/core/ref_ptr.h"
#include "lesson/alpha_sprite.h"
#include "lesson/figure.h"
#include "lesson/final_state.h"

struct GPNode {
  FinalState state;
  // The step before was a Disappearance, or there was none.
  bool afterDisappearance = false;
  // Null only when the frame of state.lastFigure is not loaded.
  engine::RefPtr<Figure> figure;
  // One sprite per state.images entry.
  std::vector<engine::RefPtr<AlphaSprite>> sprites;
};
