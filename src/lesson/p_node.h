// PNode: the record of one played step — what the modelling scene shows and the one action it
// runs. A copyable value; the engine objects it points to are shared between copies and kept
// alive by them.
#pragma once

#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "engine/core/ref_ptr.h"
#include "lesson/alpha_sprite.h"
#include "lesson/figure.h"
#include "lesson/final_state.h"
#include "modelling/hands.h"

struct PNode {
  bool isDisappearance = false;
  std::string partType;
  // Action steps: placed, rotated and mirrored, invisible until the action shows them.
  engine::RefPtr<Hands> hands;
  // Action steps: the copies (components 1 … n−1), scaled, placed, global z order −1.
  std::vector<engine::RefPtr<AlphaSprite>> newSprites;
  // The sprites of the state before the step; filled by the player.
  std::vector<engine::RefPtr<AlphaSprite>> previousSprites;
  engine::RefPtr<Figure> figure;
  // The step's whole animation, run on the scene's layer.
  engine::RefPtr<engine::FiniteTimeAction> action;
  std::string tag;
  FinalState finalState;
};
