// A node that shows a skinned 3D model read from a glTF file (".c3b" binary, ".c3t" text; see
// sprite3d_model.h) with a simple lit shader, depth-tested among the other meshes of the frame
// and drawn in scene order among the 2D nodes. The model's units are the node's points: scale
// the node to size it. Skinning runs on the CPU (meant for models of a few dozen bones and a few
// thousand vertices).
//
// getAttachNode(name) makes a child of the same name (a Sprite3DAttachNode) that follows that
// model node as the model animates, so 2D nodes attached to it move with the model. The
// application names the node it carries things on when it creates the sprite, and that child
// is there from the start.
//
// Sprite3D::create() makes an empty sprite that draws nothing and only carries children.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/sprite3d_attach_node.h"
#include "engine/nodes/sprite3d_model.h"
#include "engine/render/gl_program_state.h"

namespace engine {

class Sprite3D : public Node {
 public:
  static Sprite3D* create();
  // Null, with one diagnostic line, when the model cannot be loaded. A non-empty attachNode
  // makes the child that follows that model node at once (when the model has it).
  static Sprite3D* create(const std::string& modelPath, const std::string& attachNode = "");
  static Sprite3D* createWithModel(std::shared_ptr<const ModelData> model,
                                   const std::string& attachNode = "");

  const std::string& getModelPath() const { return modelPath; }
  bool hasModel() const { return model != nullptr; }
  const ModelData* getModel() const { return model.get(); }

  // Index of the model node with that name, -1 when there is none.
  int findModelNode(const std::string& name) const;
  // The child that follows the model node `name`, made on first request; null when the model
  // has no such node.
  Sprite3DAttachNode* getAttachNode(const std::string& name);

  // Poses one part of a model node (animation); updatePose() then brings the node transforms,
  // the attached children and the skin up to date.
  void setNodePose(int node, AnimationChannel::Path path, const Vec4& value);
  void updatePose();
  // A model node's transform in the sprite's space after the last updatePose().
  const Mat4& getModelNodeTransform(int node) const { return globals[node]; }

  // A closed model's back faces lie behind its front faces, so they are not drawn (a mirrored
  // sprite keeps its outer faces): the software rasterizer never sets them up, half the
  // triangles of a model and megabytes of its frame memory. Off for a model open somewhere.
  void setCullBackFaces(bool cull) { cullBackFaces = cull; }
  bool getCullBackFaces() const { return cullBackFaces; }

  void draw(Renderer& renderer, const Mat4& transform) override;

 protected:
  // Placed by the centre of their (empty) content, like sprites.
  Sprite3D() { setAnchorPoint({0.5f, 0.5f}); }
  // For subclasses: loads the model, false after one diagnostic line.
  bool initWithFile(const std::string& path, const std::string& attachNode = "");
  bool initWithModel(std::shared_ptr<const ModelData> data, const std::string& attachNode = "");

 private:
  struct NodePose {
    Vec3 translation{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
  };
  // One drawable primitive with its skinned vertices (position, normal) of the last pose.
  struct DrawItem {
    int node = -1;
    const ModelPrimitive* primitive = nullptr;
    std::vector<float> vertices;
    RefPtr<GLProgramState> state;
  };

  void skin(DrawItem& item);

  std::string modelPath;
  std::shared_ptr<const ModelData> model;
  std::vector<NodePose> pose;
  std::vector<Mat4> globals;
  std::vector<DrawItem> drawItems;
  std::vector<std::pair<int, RefPtr<Sprite3DAttachNode>>> attachments;
  bool skinDirty = true;
  bool cullBackFaces = true;
};

}  // namespace engine
