#include "tools/bake/hands/hand_rig.h"

#include "tools/bake/hands/hand_math.h"

namespace hands {

namespace {

// The thumb leaves the palm low on the thumb side, pointing up and out and a little towards
// the palm side, as a relaxed thumb does.
glm::quat thumbRest() {
  const glm::quat out =
      rotationBetween(glm::vec3(0, 1, 0), glm::normalize(glm::vec3(0.5f, 0.8f, 0.3f)));
  // Turn it about its own length so that it bends towards the palm, not sideways.
  return out * aroundY(-50);
}

HandShape makeShape() {
  HandShape shape;
  // Chubby, short fingers that stay close together read as friendly rather than bony.
  shape.fingers[kThumb] = {"Thumb", {60, 42, 14}, thumbRest(), {56, 44, 38}, 31};
  shape.fingers[kIndex] = {"Index", {64, 184, 0}, aroundZ(-5), {58, 40, 34}, 25};
  shape.fingers[kMiddle] = {"Middle", {21, 190, 0}, aroundZ(0), {64, 44, 36}, 26};
  shape.fingers[kRing] = {"Ring", {-21, 186, 0}, aroundZ(4), {60, 41, 34}, 25};
  shape.fingers[kPinky] = {"Pinky", {-60, 172, 0}, aroundZ(9), {46, 32, 29}, 22};
  return shape;
}

}  // namespace

const HandShape& handShape() {
  static const HandShape shape = makeShape();
  return shape;
}

float phalanxRadius(const FingerShape& finger, int phalanx) {
  return finger.radius * (1.0f - 0.05f * static_cast<float>(phalanx));
}

std::string boneName(int bone) {
  if (bone == kHandBone) return "Hand";
  const int finger = (bone - 1) / kPhalanges;
  const int phalanx = (bone - 1) % kPhalanges;
  return std::string(handShape().fingers[finger].name) + std::to_string(phalanx + 1);
}

int boneParent(int bone) {
  if (bone == kHandBone) return -1;
  return (bone - 1) % kPhalanges == 0 ? kHandBone : bone - 1;
}

glm::vec3 boneRestTranslation(int bone) {
  if (bone == kHandBone) return glm::vec3(0);
  const FingerShape& finger = handShape().fingers[(bone - 1) / kPhalanges];
  const int phalanx = (bone - 1) % kPhalanges;
  if (phalanx == 0) return finger.root;
  return glm::vec3(0, finger.length[phalanx - 1], 0);
}

glm::quat boneRestRotation(int bone) {
  if (bone == kHandBone || (bone - 1) % kPhalanges != 0) return glm::quat(1, 0, 0, 0);
  return handShape().fingers[(bone - 1) / kPhalanges].rest;
}

}  // namespace hands
