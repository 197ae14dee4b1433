/*
 * Creates attach nodes and recomputes their combined transform on every call, so no dirty flag is
 * needed.
 */
#include "engine/nodes/sprite3d_attach_node.h"

namespace engine {

Sprite3DAttachNode* Sprite3DAttachNode::create() {
  return autoreleaseIf(new Sprite3DAttachNode(), true);
}

const Mat4& Sprite3DAttachNode::getNodeToParentTransform() const {
  combined = modelTransform * Node::getNodeToParentTransform();
  return combined;
}

}  // namespace engine
