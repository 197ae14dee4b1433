// Small rotation helpers of the hands generator, and the mirror that turns a right hand into a
// left one. Angles are in degrees, like everything a person tunes in the movements.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hands {

inline glm::quat aroundX(float degrees) {
  return glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0));
}
inline glm::quat aroundY(float degrees) {
  return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
}
inline glm::quat aroundZ(float degrees) {
  return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
}

// The shortest rotation taking direction `from` to direction `to`.
glm::quat rotationBetween(glm::vec3 from, glm::vec3 to);

// The orientation of a hand whose fingers point along `fingers` and whose palm faces `palm`
// (made perpendicular to the fingers); the thumb then lies on the side of fingers × palm.
glm::quat handFacing(glm::vec3 fingers, glm::vec3 palm);

// Reflection through the YZ plane: x → -x. A rotation R becomes M R M.
inline glm::vec3 mirrored(glm::vec3 v) {
  return {-v.x, v.y, v.z};
}
inline glm::quat mirrored(glm::quat q) {
  return {q.w, q.x, -q.y, -q.z};
}

// Smooth 0 → 1 → 0 over a phase 0..1, and a smooth step between two phases.
float bump(float u);
float ease(float u0, float u1, float u);

}  // namespace hands
