/*
 * Turns the few values of a HandPose into bone rotations and finds points on the posed hand.
 * poseBones gives each bone's rotation relative to its parent; fingertip chains them along one
 * finger with the rest offsets, and placePoint can then set the wrist so that such a point meets a
 * target.
 */
#include "tools/bake/hands/hand_pose.h"

#include <glm/gtc/matrix_transform.hpp>

#include "tools/bake/hands/hand_math.h"

namespace hands {

namespace {

// Degrees each joint bends at curl 1, and a relaxed hand's slight bend at curl 0.
constexpr std::array<float, kPhalanges> kCurlDegrees{68, 92, 62};
constexpr std::array<float, kPhalanges> kThumbCurlDegrees{22, 42, 48};
constexpr std::array<float, kFingers> kSpreadDegrees{12, -10, -2, 6, 14};

}  // namespace

HandPose blend(const HandPose& a, const HandPose& b, float t) {
  HandPose out;
  out.wrist = glm::mix(a.wrist, b.wrist, t);
  out.facing = glm::slerp(a.facing, b.facing, t);
  for (int f = 0; f < kFingers; ++f)
    out.curl[f] = glm::mix(a.curl[f], b.curl[f], t);
  out.thumbAcross = glm::mix(a.thumbAcross, b.thumbAcross, t);
  out.spread = glm::mix(a.spread, b.spread, t);
  return out;
}

std::array<glm::quat, kBonesPerHand> poseBones(const HandPose& pose) {
  std::array<glm::quat, kBonesPerHand> bones;
  bones[kHandBone] = glm::normalize(pose.facing);
  for (int f = 0; f < kFingers; ++f) {
    const FingerShape& finger = handShape().fingers[f];
    for (int k = 0; k < kPhalanges; ++k) {
      // For the index finger at curl 0.5 the first joint bends 6 + 68 * 0.5 = 40 degrees; the
      // thumb goes without the extra 6.
      const float bend =
          f == kThumb ? kThumbCurlDegrees[k] * pose.curl[f] : 6 + kCurlDegrees[k] * pose.curl[f];
      glm::quat q = aroundX(bend);
      if (k == 0) {
        glm::quat base = aroundZ(-kSpreadDegrees[f] * pose.spread) * finger.rest;
        if (f == kThumb) {
          // Across the palm: swing towards the index finger and forward over the palm.
          base = aroundX(38 * pose.thumbAcross) * aroundZ(32 * pose.thumbAcross) * base;
        }
        // The bend acts first, in the finger's own frame, and the base then turns the bent finger.
        q = base * q;
      }
      bones[fingerBone(f, k)] = glm::normalize(q);
    }
  }
  return bones;
}

glm::vec3 fingertip(const HandPose& pose, int finger) {
  const std::array<glm::quat, kBonesPerHand> bones = poseBones(pose);
  // Starting from identity leaves out the hand bone, so the result does not depend on `facing` or
  // `wrist`.
  glm::mat4 m(1);
  for (int k = 0; k < kPhalanges; ++k) {
    const int b = fingerBone(finger, k);
    m = m * glm::translate(glm::mat4(1), boneRestTranslation(b)) * glm::mat4_cast(bones[b]);
  }
  return glm::vec3(m * glm::vec4(0, handShape().fingers[finger].length[kPhalanges - 1], 0, 1));
}

void placePoint(HandPose& pose, glm::vec3 local, glm::vec3 target) {
  // Uses the current `facing`, so turn the hand before calling this; a later turn moves the point
  // off the target.
  pose.wrist = target - glm::normalize(pose.facing) * local;
}

}  // namespace hands
