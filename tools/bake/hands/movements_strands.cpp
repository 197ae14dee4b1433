// Movements of both hands holding the two ends of a sausage: bending and twisting it.
#include <cmath>

#include "tools/bake/hands/hand_math.h"
#include "tools/bake/hands/movements.h"

namespace hands {

namespace {

constexpr float kStrand = 32;  // half thickness of the sausage
constexpr float kEnd = 118;    // where a hand holds it, from the middle

// Over the end of the sausage, fingers round the back of it and the thumb in front.
HandPose gripping() {
  HandPose p = palmDown({-0.2f, -0.25f, -1});
  p.curl = {0.35f, 0.55f, 0.55f, 0.6f, 0.6f};
  p.thumbAcross = 0.3f;
  return p;
}

}  // namespace

HandsFrame bendMovement(float phase) {
  // Both hands turn their ends down together, hold, and straighten the sausage again.
  const float bend = 38 * (ease(0.1f, 0.45f, phase) - ease(0.65f, 0.95f, phase));
  const glm::quat turn = aroundZ(-bend);
  HandsFrame f;
  f.right = gripping();
  f.right.facing = turn * f.right.facing;
  placePoint(f.right, handShape().palmCenter, turn * glm::vec3(kEnd, kStrand + kPalmSkin, 0));
  f.left = f.right;
  return f;
}

HandsFrame twistMovement(float phase) {
  // The hands turn the ends opposite ways about the sausage, back and forth twice. A turn about
  // x is its own mirror image, so the left hand's opposite turn is written with the other sign.
  const float twist = 50 * std::sin(kTwoPi * cycles(phase, 2));
  HandsFrame f;
  for (int side = 0; side < 2; ++side) {
    const glm::quat turn = aroundX(side == 0 ? twist : -twist);
    HandPose p = gripping();
    p.facing = turn * p.facing;
    placePoint(p, handShape().palmCenter, turn * glm::vec3(kEnd, kStrand + kPalmSkin, 0));
    (side == 0 ? f.right : f.left) = p;
  }
  return f;
}

}  // namespace hands
