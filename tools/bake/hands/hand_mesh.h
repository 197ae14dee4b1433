// The skin of one right hand in its bind pose (hand_rig.h): a soft rounded palm, a tapered
// capsule for every phalanx, fingernails, and a sleeve cuff at the wrist so that the hand
// does not end in a stump. Vertices name bones 0..15 of the hand; the model builder mirrors
// the hand into the left one and renumbers.
#pragma once

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "tools/bake/hands/hand_rig.h"
#include "tools/bake/hands/mesh_primitive.h"

namespace hands {

// Warm, slightly pink skin; lighter nails; a soft blue sleeve; a yellow modelling knife.
constexpr glm::vec4 kSkinColor{0.98f, 0.76f, 0.62f, 1};
constexpr glm::vec4 kNailColor{1.0f, 0.88f, 0.84f, 1};
constexpr glm::vec4 kSleeveColor{0.42f, 0.64f, 0.92f, 1};
constexpr glm::vec4 kToolColor{1.0f, 0.80f, 0.22f, 1};

// Each bone's transform in the hand's frame in the bind pose (straight fingers).
std::array<glm::mat4, kBonesPerHand> bindPose();

struct HandMeshOptions {
  bool tool = false;  // the modelling knife, held across the palm (the cutting movement)
};

// One primitive per material: skin, nails, sleeve, and the tool when asked.
std::vector<Primitive> buildHandMesh(const HandMeshOptions& options);

}  // namespace hands
