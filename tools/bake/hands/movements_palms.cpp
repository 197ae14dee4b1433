// Movements made with the whole palm: holding, rolling a ball or a sausage, pressing flat.
#include <cmath>

#include "tools/bake/hands/hand_math.h"
#include "tools/bake/hands/movements.h"

namespace hands {

namespace {

HandPose cupping(float lift) {
  // Fingers up and over the piece from the side, the back of the hand half towards the child.
  HandPose p;
  p.facing = handFacing({-0.45f, 0.9f, 0}, {-0.75f, -0.15f, -0.6f});
  p.curl = {0.3f, 0.3f, 0.35f, 0.4f, 0.45f};
  p.wrist = {170, -40 + lift, 10};
  return p;
}

}  // namespace

HandsFrame holdMovement(float phase) {
  // Both hands cup the piece and lift it a little and set it down, twice.
  const float lift = 30 * bump(cycles(phase, 2));
  HandsFrame f;
  f.right = cupping(lift);
  f.left = cupping(lift);
  f.part = {0, lift, 0};
  return f;
}

HandsFrame idleMovement(float phase) {
  // Nobody sees these hands; they only breathe, so the clip has something to play.
  HandsFrame f;
  f.right = cupping(0);
  f.left = cupping(0);
  const float c = 0.05f * bump(phase);
  for (float& curl : f.right.curl)
    curl += c;
  for (float& curl : f.left.curl)
    curl += c;
  return f;
}

HandsFrame ballMovement(float phase) {
  // The ball between the palms, the top hand circling one way and the bottom one the other,
  // two turns a clip.
  const float a = kTwoPi * cycles(phase, 2);
  const glm::vec3 circle(34 * std::sin(a), 0, 34 * (std::cos(a) - 1));
  HandsFrame f;
  f.right = palmDown({-1, 0, 0});
  f.right.curl = {0.1f, 0.22f, 0.22f, 0.22f, 0.25f};
  f.right.wrist = glm::vec3(105, kPiece + kPalmSkin, 0) + circle;
  // Below, palm up; in the mirror the opposite world circle (-x, -z) is (+x, -z).
  f.left = palmUp({-1, 0, 0});
  f.left.curl = f.right.curl;
  f.left.wrist = glm::vec3(105, -kPiece - kPalmSkin, 0) + glm::vec3(circle.x, 0, -circle.z);
  return f;
}

HandsFrame sausageMovement(float phase) {
  // Both palms flat on the sausage roll it away and back twice, moving apart as it grows.
  constexpr float kSausage = 32;
  const float roll = -55 * std::sin(kTwoPi * cycles(phase, 2));
  const float apart = 30 * bump(phase);
  HandsFrame f;
  f.right = palmDown({-0.5f, 0, -1});
  f.right.curl = {0.05f, 0.06f, 0.06f, 0.06f, 0.08f};
  placePoint(f.right, handShape().palmCenter, {70 + apart, kSausage + kPalmSkin, roll});
  f.left = f.right;
  // A rolled sausage travels half as far as the palms on top of it.
  f.part = {0, 0, roll / 2};
  return f;
}

HandsFrame flatMovement(float phase) {
  // The palm comes down on the piece, presses, eases off, presses again and rises.
  const float press = ease(0.05f, 0.3f, phase) - 0.35f * ease(0.45f, 0.55f, phase) +
                      0.35f * ease(0.6f, 0.7f, phase) - ease(0.85f, 1.0f, phase);
  const float top = kPiece + kPalmSkin + 90;
  const float pressed = kPiece * 0.45f + kPalmSkin;
  HandsFrame f;
  f.right = palmDown({-1, 0, -0.15f});
  f.right.curl = {0.0f, 0.05f, 0.05f, 0.05f, 0.08f};
  f.right.spread = 0.4f * press;
  placePoint(f.right, handShape().palmCenter, {0, glm::mix(top, pressed, press), 0});
  f.left = steadyingHand(kPiece + 30);
  return f;
}

}  // namespace hands
