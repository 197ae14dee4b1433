// Builds small skinned glTF models in code, so tests and benchmarks need no binary assets:
// a chain of bones standing on the y axis ("Bone0" at the origin, each next one boneLength
// higher), a tube mesh around it skinned ring by ring, a node "Part" at the tip of the last
// bone, and one clip: Bone0 moves by rootMove and every other bone turns by bendDegrees about
// z (counter-clockwise seen from the viewer), linearly over clipLength seconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace testing_support {

struct SkinnedChainModel {
  int bones = 2;
  float boneLength = 50;
  int ringsPerBone = 1;
  int ringSides = 4;
  float radius = 10;
  float clipLength = 1;
  glm::vec3 rootMove{30, 0, 0};
  float bendDegrees = 90;
  glm::vec4 color{0.9f, 0.6f, 0.4f, 1.0f};

  // glTF JSON with the buffer inlined as a base64 data URI (the ".c3t" form).
  std::string json() const;
  // The same model as a GLB container (the ".c3b" form).
  std::vector<uint8_t> glb() const;
  // Where "Part" is, in model space, at clip time t (computed independently of the engine).
  glm::vec3 expectedPartPosition(float t) const;
};

}  // namespace testing_support
