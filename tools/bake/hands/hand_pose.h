// A hand's pose as a movement is written: where the wrist is, which way the hand faces, and
// how far each finger curls. poseBones() turns it into the rotations of the sixteen bones.
#pragma once

#include <array>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "tools/bake/hands/hand_rig.h"

namespace hands {

struct HandPose {
  glm::vec3 wrist{0};            // in the table's frame (see demonstration.h)
  glm::quat facing{1, 0, 0, 0};  // handFacing(fingers, palm)
  std::array<float, kFingers> curl{0.15f, 0.15f, 0.15f, 0.15f, 0.15f};  // 0 straight, 1 fist
  float thumbAcross = 0;  // 0 relaxed at the side, 1 under the index fingertip
  float spread = 0;       // fingers fanned apart (0 together, 1 wide)
};

// A pose partway between two others.
HandPose blend(const HandPose& a, const HandPose& b, float t);

// The rotation of every bone relative to its parent; bone 0 is `facing`.
std::array<glm::quat, kBonesPerHand> poseBones(const HandPose& pose);

// Where a fingertip (the centre of its rounded end) is, in the hand's frame before `facing`.
glm::vec3 fingertip(const HandPose& pose, int finger);

// Moves the wrist so that `local`, a point in the hand's frame, lands on `target`.
void placePoint(HandPose& pose, glm::vec3 local, glm::vec3 target);

}  // namespace hands
