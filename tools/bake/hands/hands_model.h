// The two-handed model of one demonstration, ready to be written as glTF: the node tree (a
// root "Hands" holding "Part", the right and the left skeleton and the skinned mesh node), one
// skin over all 32 bones, the mesh's primitives and the clip's channels. Also the model posed at
// a time, for the contact sheet and for tests.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "tools/bake/hands/demonstration.h"
#include "tools/bake/hands/mesh_primitive.h"

namespace hands {

constexpr const char* kPartNode = "Part";
constexpr int kKeysPerSecond = 30;

struct ModelNode {
  std::string name;
  int parent = -1;
  std::vector<int> children;
  glm::vec3 translation{0};
  glm::quat rotation{1, 0, 0, 0};
  bool mesh = false;  // the node that carries the skinned mesh
};

struct Channel {
  int node = 0;
  bool rotation = false;  // else translation
  std::vector<float> times;
  std::vector<glm::vec4> values;  // xyz, or the quaternion's xyzw
};

struct HandsModel {
  std::string name;
  std::vector<ModelNode> nodes;  // node 0 is the root
  std::vector<Primitive> primitives;
  std::vector<int> joints;  // the right hand's 16 bones, then the left's
  std::vector<glm::mat4> inverseBind;
  std::vector<Channel> channels;
  float duration = 0;
  float viewTilt = 0;            // degrees the table is tipped towards the viewer
  glm::vec2 sheetPiece{70, 70};  // the piece the contact sheet draws (half size)
};

// "R_Hand", "L_Pinky3", …
std::string sideBoneName(bool left, int bone);

HandsModel buildHandsModel(const Demonstration& demonstration, float seconds);

// Every node's transform in the model's frame at time t (keys interpolated linearly).
std::vector<glm::mat4> poseNodes(const HandsModel& model, float t);
// The mesh's primitives skinned at time t.
std::vector<Primitive> skinnedPrimitives(const HandsModel& model, float t);
int findNode(const HandsModel& model, const std::string& name);

}  // namespace hands
