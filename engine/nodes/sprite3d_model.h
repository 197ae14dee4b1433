// A 3D model as the engine keeps it after reading a glTF 2.0 file (".c3b": binary GLB;
// ".c3t": JSON text; told apart by the bytes, not the name): the node tree with each node's
// rest transform, skinned triangle meshes, skins, and the file's animation clip.
//
// The clip is every channel of every animation in the file, over 0 .. the last key time
// (the file's "whole clip"). Channels name their node, so a clip read from one file can play
// on another model with the same node names.
//
// Left out: textures (a material gives only its base colour), morph targets, sparse
// accessors, cameras and lights of the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/math.h"

namespace engine {

using Quat = glm::quat;

struct ModelNode {
  std::string name;
  int parent = -1;
  std::vector<int> children;
  Vec3 translation{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1, 1, 1};
  int mesh = -1;
  int skin = -1;
};

struct ModelPrimitive {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  // Up to four joints per vertex (indices into the skin's joint list) and their weights.
  std::vector<glm::u16vec4> joints;
  std::vector<Vec4> weights;
  std::vector<uint16_t> indices;
  Vec4 baseColor{1, 1, 1, 1};
};

struct ModelMesh {
  std::vector<ModelPrimitive> primitives;
};

struct ModelSkin {
  std::vector<int> joints;  // model node indices
  std::vector<Mat4> inverseBindMatrices;
};

struct AnimationChannel {
  enum class Path { Translation, Rotation, Scale };
  enum class Interpolation { Linear, Step, CubicSpline };
  std::string nodeName;
  Path path = Path::Translation;
  Interpolation interpolation = Interpolation::Linear;
  std::vector<float> times;
  // xyz (w unused) for translation and scale, xyzw for rotation; cubic splines keep
  // (in-tangent, value, out-tangent) per key.
  std::vector<Vec4> values;
};

struct ModelData {
  std::vector<ModelNode> nodes;
  std::vector<int> roots;
  std::vector<ModelMesh> meshes;
  std::vector<ModelSkin> skins;
  std::vector<AnimationChannel> channels;
  float clipDuration = 0;

  int findNode(const std::string& name) const;
};

// Reads a model file (through the search paths), shared between everyone who asks for the same
// file. Null with the reason in *error when it cannot be read.
std::shared_ptr<const ModelData> loadModelFile(const std::string& file, std::string* error);
// Reads a model from bytes; `baseDir` is where external buffers are looked for.
std::shared_ptr<ModelData> parseModel(const std::vector<uint8_t>& bytes, const std::string& baseDir,
                                      std::string* error);
void purgeModelCache();

}  // namespace engine
