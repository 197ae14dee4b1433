// Movements made with the fingertips: pinching, pulling a point, poking, smoothing, pressing
// two pieces together.
#include <cmath>

#include "tools/bake/hands/hand_math.h"
#include "tools/bake/hands/movements.h"

namespace hands {

namespace {

glm::vec3 pads(const HandPose& p) {
  return 0.5f * (fingertip(p, kIndex) + fingertip(p, kMiddle));
}

}  // namespace

HandsFrame pinchMovement(float phase) {
  // From above, thumb and index close on the top of the piece and pull a little up, twice.
  const float u = cycles(phase, 2);
  const float close = ease(0.1f, 0.35f, u) - ease(0.7f, 0.95f, u);
  const float pull = 24 * (ease(0.4f, 0.6f, u) - ease(0.7f, 0.95f, u));
  HandsFrame f;
  f.right = pinching(close);
  f.right.facing = handFacing({-0.25f, -1, 0.1f}, {0.1f, 0.15f, 1});
  placePoint(f.right, pinchPoint(), {0, kPiece + 6 + pull, 12});
  f.left = steadyingHand(kPiece);
  return f;
}

HandsFrame pointMovement(float phase) {
  // Thumb and index take the edge of the piece, draw it out to a point, let go, come back.
  const float close = ease(0.0f, 0.15f, phase) - ease(0.5f, 0.6f, phase);
  const float out = ease(0.15f, 0.5f, phase) - ease(0.6f, 0.9f, phase);
  HandsFrame f;
  f.right = pinching(close);
  f.right.facing = handFacing({-1, -0.35f, 0.1f}, {0, 0.2f, 1});
  placePoint(f.right, pinchPoint(), {kPiece + 4 + 80 * out, 4 + 8 * out, 12});
  f.left = steadyingHand(kPiece);
  return f;
}

HandsFrame pokeMovement(float phase) {
  // The index finger, the others tucked in, pokes the front of the piece twice.
  const float poke = bump(cycles(phase, 2));
  HandsFrame f;
  f.right.curl = {0.7f, 0.0f, 0.9f, 0.95f, 1.0f};
  f.right.thumbAcross = 0.6f;
  const glm::vec3 pointing = glm::normalize(glm::vec3(-0.7f, -0.55f, -0.45f));
  f.right.facing = handFacing(pointing, {0, -1, 0.3f});
  const glm::vec3 surface = glm::normalize(glm::vec3(0.35f, 0.4f, 0.85f)) * (kPiece + 20);
  placePoint(f.right, fingertip(f.right, kIndex), surface - pointing * (90 * (1 - poke)));
  f.left = steadyingHand(kPiece);
  return f;
}

HandsFrame smoothMovement(float phase) {
  // Two fingertips stroke over the top of the piece, right to left and back, twice.
  const float sweep = 28 * std::sin(kTwoPi * cycles(phase, 2));
  const float angle = glm::radians(90 + sweep);
  const glm::vec3 out(std::cos(angle), std::sin(angle), 0);
  // The hand turns less than the stroke, as a wrist does.
  const float tilt = glm::radians(90 + 0.4f * sweep);
  const glm::vec3 lean(std::cos(tilt), std::sin(tilt), 0);
  HandsFrame f;
  f.right.curl = {0.5f, 0.12f, 0.12f, 0.8f, 0.9f};
  f.right.thumbAcross = 0.3f;
  // Fingers along the surface towards the left, pads on it.
  f.right.facing = handFacing(glm::vec3(-lean.y, lean.x, -0.25f), -lean);
  placePoint(f.right, pads(f.right), out * (kPiece + 22));
  f.left = steadyingHand(kPiece);
  return f;
}

HandsFrame joinMovement(float phase) {
  // Fingertips of both hands press the piece together from the sides, twice.
  const float press = bump(cycles(phase, 2));
  HandsFrame f;
  f.right.curl = {0.3f, 0.15f, 0.15f, 0.5f, 0.6f};
  f.right.facing = handFacing({-1, -0.35f, -0.2f}, {0, -1, 0});
  placePoint(f.right, pads(f.right), {kPiece + 16 - 22 * press, 8, 0});
  f.left = f.right;
  return f;
}

}  // namespace hands
