#include <cmath>

#include "tools/bake/hands/hand_math.h"
#include "tools/bake/hands/movements.h"

namespace hands {

HandPose palmDown(glm::vec3 fingers) {
  HandPose p;
  p.facing = handFacing(fingers, {0, -1, 0});
  return p;
}

HandPose palmUp(glm::vec3 fingers) {
  HandPose p;
  p.facing = handFacing(fingers, {0, 1, 0});
  return p;
}

HandPose steadyingHand(float pieceHalfWidth) {
  // Fingers towards the piece (-x in the mirror is towards the middle), palm flat on the table.
  HandPose p = palmDown({-1, 0, 0.25f});
  p.curl = {0.0f, 0.0f, 0.02f, 0.02f, 0.04f};
  const glm::vec3 middleTip = fingertip(p, kMiddle);
  placePoint(p, middleTip, {pieceHalfWidth + 22, -kPiece + 26, 10});
  return p;
}

HandPose pinching(float closed) {
  HandPose p;
  // Open: thumb out at the side, index a little bent; closed: the tips meet.
  p.curl = {glm::mix(0.0f, 0.5f, closed), glm::mix(0.15f, 0.7f, closed), 0.75f, 0.8f, 0.85f};
  return p;
}

glm::vec3 pinchPoint() {
  const HandPose p = pinching(1);
  return 0.5f * (fingertip(p, kThumb) + fingertip(p, kIndex));
}

float cycles(float phase, int times) {
  return std::fmod(phase * static_cast<float>(times), 1.0f);
}

}  // namespace hands
