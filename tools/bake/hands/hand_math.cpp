/*
 * Builds unit quaternions from directions and gives two smooth curves for timing; directions must
 * not be zero, as they are normalised.
 */
#include "tools/bake/hands/hand_math.h"

#include <algorithm>
#include <cmath>

namespace hands {

glm::quat rotationBetween(glm::vec3 from, glm::vec3 to) {
  from = glm::normalize(from);
  to = glm::normalize(to);
  const float c = glm::dot(from, to);
  if (c < -0.9999f) {
    // Opposite directions: any axis perpendicular to `from` will do.
    glm::vec3 axis = glm::cross(glm::vec3(1, 0, 0), from);
    if (glm::length(axis) < 1e-3f) axis = glm::cross(glm::vec3(0, 1, 0), from);
    return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
  }
  const glm::vec3 axis = glm::cross(from, to);
  // The half-angle form without trigonometry: for directions 90 degrees apart, (1, axis)
  // normalises to cos 45 and sin 45. Near 180 degrees it shrinks to zero, hence the branch above.
  return glm::normalize(glm::quat(1 + c, axis.x, axis.y, axis.z));
}

glm::quat handFacing(glm::vec3 fingers, glm::vec3 palm) {
  const glm::vec3 y = glm::normalize(fingers);
  // A palm direction parallel to the fingers would leave nothing to normalise.
  const glm::vec3 z = glm::normalize(palm - y * glm::dot(palm, y));
  const glm::vec3 x = glm::cross(y, z);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

float bump(float u) {
  return 0.5f - 0.5f * std::cos(2 * glm::pi<float>() * u);
}

float ease(float u0, float u1, float u) {
  const float t = std::clamp((u - u0) / (u1 - u0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

}  // namespace hands
