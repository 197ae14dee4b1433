// Movements with the modelling knife (hand_mesh.cpp builds it into the right fist).
#include <cmath>

#include "tools/bake/hands/hand_math.h"
#include "tools/bake/hands/movements.h"

namespace hands {

namespace {

// The blade's tip in the hand's frame: out past the little finger, across the fist.
const glm::vec3 kBladeTip{-340, 236, 40};

}  // namespace

HandsFrame cutMovement(float phase) {
  // The knife comes down through the middle of the piece to the table, saws a little, and
  // lifts out; the other hand holds the piece still.
  const float down = ease(0.08f, 0.4f, phase) - ease(0.75f, 0.95f, phase);
  const float saw = 14 * std::sin(kTwoPi * 2 * ease(0.42f, 0.72f, phase));
  HandsFrame f;
  f.right.curl = {0.55f, 0.85f, 0.85f, 0.85f, 0.85f};
  f.right.thumbAcross = 0.5f;
  // Fist with its thumb up, so the blade below the little finger points down.
  f.right.facing = handFacing({-1, 0, 0}, {0, 0, 1});
  placePoint(f.right, kBladeTip, {saw, glm::mix(kPiece + 50, -kPiece + 2, down), 0});
  f.left = steadyingHand(110);
  return f;
}

}  // namespace hands
