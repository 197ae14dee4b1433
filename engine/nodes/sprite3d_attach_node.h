// A child of a Sprite3D that follows one node of its model: its transform is that model node's
// current transform (in the sprite's space) followed by its own 2D transform, so 2D nodes added
// to it move, turn and scale with the animated model.
#pragma once

#include "engine/core/node.h"

namespace engine {

class Sprite3DAttachNode : public Node {
 public:
  static Sprite3DAttachNode* create();

  void setModelTransform(const Mat4& m) { modelTransform = m; }
  const Mat4& getModelTransform() const { return modelTransform; }

  const Mat4& getNodeToParentTransform() const override;

 protected:
  Sprite3DAttachNode() = default;

 private:
  Mat4 modelTransform{1.0f};
  mutable Mat4 combined{1.0f};
};

}  // namespace engine
