// The skeleton of one hand, as a right hand in its own frame: the wrist joint at the origin,
// fingers along +Y, the palm facing +Z, the thumb on the +X side. The left hand is its mirror
// image through the YZ plane (mirror.h). Lengths are model units: the game shows a model unit
// as 0.66666 layout points, so a hand from wrist to middle fingertip is about 360 units.
//
// Sixteen bones a hand: the hand (wrist and palm) and three phalanges for each of the five
// fingers, thumb first.
#pragma once

#include <array>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hands {

constexpr int kFingers = 5;
constexpr int kPhalanges = 3;
constexpr int kBonesPerHand = 1 + kFingers * kPhalanges;
constexpr int kHandBone = 0;

enum Finger { kThumb = 0, kIndex, kMiddle, kRing, kPinky };

// Bone index within a hand: 0 the hand, then thumb 1..3, index 4..6, …
constexpr int fingerBone(int finger, int phalanx) {
  return 1 + finger * kPhalanges + phalanx;
}

struct FingerShape {
  const char* name = "";
  glm::vec3 root{0};           // base joint, in the hand's frame
  glm::quat rest{1, 0, 0, 0};  // orientation of the first phalanx in the hand's frame
  std::array<float, kPhalanges> length{};
  float radius = 20;  // at the base; each phalanx is a little thinner
};

struct HandShape {
  // The palm: a rounded box centred at palmCenter, narrower at the wrist.
  glm::vec3 palmCenter{0, 94, 0};
  glm::vec3 palmHalf{100, 98, 38};
  float wristNarrowing = 0.82f;
  float wristRadius = 52;  // the short forearm stub that disappears into the sleeve
  float sleeveRadius = 64;
  std::array<FingerShape, kFingers> fingers;
};

const HandShape& handShape();

// Radius of a phalanx at its base (tip = base of the next one).
float phalanxRadius(const FingerShape& finger, int phalanx);

// "Hand", "Thumb1", … "Pinky3": the bone names without the side prefix.
std::string boneName(int bone);
// Parent bone within the hand, -1 for the hand itself.
int boneParent(int bone);
// The bone's rest transform relative to its parent (translation, rotation).
glm::vec3 boneRestTranslation(int bone);
glm::quat boneRestRotation(int bone);

}  // namespace hands
