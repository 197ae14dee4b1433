// PlayerNode: one lesson step. Each move of the player asks a step for a fresh record built
// from the state before it, so walking back and forth never mutates a shared figure.
#pragma once

#include "lesson/final_state.h"
#include "lesson/gp_node.h"
#include "lesson/p_node.h"

class PlayerNode {
 public:
  virtual PNode getPNode(const GPNode& before) = 0;
  virtual FinalState getFinalState() const = 0;
  // True: the player goes straight on with the next step; false marks a stop.
  virtual bool autoPlayNext() const = 0;
  // False while the scene must not move on.
  virtual bool canSkip() const = 0;
  virtual ~PlayerNode() = default;
};
