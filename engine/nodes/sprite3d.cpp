/*
 * Poses a model's node tree, skins its vertices on the CPU and submits one mesh command per
 * primitive. initWithModel copies the rest pose and makes the draw items; setNodePose then edits
 * single parts of the pose. Nothing moves until updatePose turns the pose into node transforms,
 * passes them to the attached children and marks the skin dirty. The next draw rebuilds the
 * vertices. The model data itself is shared and never written.
 */
#include "engine/nodes/sprite3d.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/core/renderer.h"
#include "engine/nodes/sprite3d_shader.h"
#include "engine/render/render_command.h"

namespace engine {

namespace {

// skin() writes this layout and draw() describes it to the renderer, so the two must change
// together.
constexpr size_t kFloatsPerVertex = 6;  // position, normal

// Scales first, then rotates, then translates. Point (1, 0, 0) with scale 2, a quarter turn about
// z and translation (5, 0, 0) goes to (2, 0, 0), (0, 2, 0) and finally (5, 2, 0).
Mat4 composeTRS(const Vec3& t, const Quat& r, const Vec3& s) {
  return glm::translate(Mat4(1.0f), t) * glm::mat4_cast(r) * glm::scale(Mat4(1.0f), s);
}

}  // namespace

Sprite3D* Sprite3D::create() {
  return autoreleaseIf(new Sprite3D(), true);
}

Sprite3D* Sprite3D::create(const std::string& path, const std::string& attachNode) {
  auto* sprite = new Sprite3D();
  return autoreleaseIf(sprite, sprite->initWithFile(path, attachNode));
}

Sprite3D* Sprite3D::createWithModel(std::shared_ptr<const ModelData> data,
                                    const std::string& attachNode) {
  auto* sprite = new Sprite3D();
  return autoreleaseIf(sprite, sprite->initWithModel(std::move(data), attachNode));
}

bool Sprite3D::initWithFile(const std::string& path, const std::string& attachNode) {
  std::string error;
  std::shared_ptr<const ModelData> data = loadModelFile(path, &error);
  if (!data) {
    Log::diagnosticf("Sprite3D", "cannot load %s: %s", path.c_str(), error.c_str());
    return false;
  }
  // Keeps the path as the caller gave it, and only once the file has loaded.
  modelPath = path;
  return initWithModel(std::move(data), attachNode);
}

// Call it once per sprite: draw items are appended, not replaced.
bool Sprite3D::initWithModel(std::shared_ptr<const ModelData> data, const std::string& attachNode) {
  if (!data) return false;
  model = std::move(data);
  // A private copy of the rest pose, so sprites sharing a model can be posed apart.
  pose.resize(model->nodes.size());
  for (size_t i = 0; i < model->nodes.size(); ++i)
    pose[i] = {model->nodes[i].translation, model->nodes[i].rotation, model->nodes[i].scale};
  globals.assign(model->nodes.size(), Mat4(1.0f));
  for (size_t n = 0; n < model->nodes.size(); ++n) {
    const int mesh = model->nodes[n].mesh;
    if (mesh < 0) continue;
    // A mesh used by two nodes gets an item for each, because the skinned vertices differ with the
    // node.
    for (const ModelPrimitive& primitive : model->meshes[mesh].primitives) {
      DrawItem item;
      item.node = static_cast<int>(n);
      // Points into the shared model, which the model member keeps alive.
      item.primitive = &primitive;
      item.vertices.resize(primitive.positions.size() * kFloatsPerVertex);
      drawItems.push_back(std::move(item));
    }
  }
  // Must come before getAttachNode, which copies the node's transform from globals.
  updatePose();
  if (!attachNode.empty() && findModelNode(attachNode) >= 0) getAttachNode(attachNode);
  return true;
}

int Sprite3D::findModelNode(const std::string& name) const {
  return model ? model->findNode(name) : -1;
}

// Keeps one child per model node: a second request finds it in attachments by index and returns
// the same pointer.
Sprite3DAttachNode* Sprite3D::getAttachNode(const std::string& name) {
  const int node = findModelNode(name);
  if (node < 0) return nullptr;
  for (auto& [index, attached] : attachments)
    if (index == node) return attached.get();
  Sprite3DAttachNode* attached = Sprite3DAttachNode::create();
  attached->setName(name);
  // Without this the child would sit at the model's origin until the next updatePose().
  attached->setModelTransform(globals[node]);
  addChild(attached);
  attachments.emplace_back(node, attached);
  return attached;
}

void Sprite3D::setNodePose(int node, AnimationChannel::Path path, const Vec4& value) {
  if (node < 0 || node >= static_cast<int>(pose.size())) return;
  switch (path) {
    case AnimationChannel::Path::Translation:
      pose[node].translation = Vec3(value);
      break;
    case AnimationChannel::Path::Rotation:
      // The value holds x, y, z, w, while the constructor takes w first.
      pose[node].rotation = Quat(value.w, value.x, value.y, value.z);
      break;
    case AnimationChannel::Path::Scale:
      pose[node].scale = Vec3(value);
      break;
  }
}

// Each node's transform is its parent's times its own local one. A node is popped before its
// children are pushed, so the parent's entry is always ready. The walk has no cycle check and
// relies on the node tree having none.
void Sprite3D::updatePose() {
  if (!model) return;
  // Parents first: walk each root's subtree depth first.
  std::vector<int> stack(model->roots.rbegin(), model->roots.rend());
  while (!stack.empty()) {
    const int n = stack.back();
    stack.pop_back();
    const ModelNode& node = model->nodes[n];
    const Mat4 local = composeTRS(pose[n].translation, pose[n].rotation, pose[n].scale);
    globals[n] = node.parent >= 0 ? globals[node.parent] * local : local;
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
      stack.push_back(*it);
  }
  for (auto& [index, attached] : attachments)
    attached->setModelTransform(globals[index]);
  // Skinning waits for draw, so several pose updates between two draws cost one pass.
  skinDirty = true;
}

void Sprite3D::skin(DrawItem& item) {
  const ModelPrimitive& p = *item.primitive;
  const int skinIndex = model->nodes[item.node].skin;
  const bool skinned = skinIndex >= 0 && !p.joints.empty();
  std::vector<Mat4> jointMatrices;
  if (skinned) {
    const ModelSkin& s = model->skins[skinIndex];
    jointMatrices.resize(s.joints.size());
    // The inverse bind matrix takes a vertex from the bind pose into the joint's space, and the
    // joint's current transform brings it back out.
    for (size_t j = 0; j < s.joints.size(); ++j)
      jointMatrices[j] = globals[s.joints[j]] * s.inverseBindMatrices[j];
  }
  float* out = item.vertices.data();
  for (size_t v = 0; v < p.positions.size(); ++v, out += kFloatsPerVertex) {
    // A skinned mesh ignores its own node's transform: the joints place it.
    Mat4 m = globals[item.node];
    if (skinned) {
      m = Mat4(0.0f);
      float total = 0;
      for (int k = 0; k < 4; ++k) {
        const float w = p.weights[v][k];
        const size_t joint = p.joints[v][k];
        // Also skips the out-of-range joint numbers that the model reader's clamping can leave.
        if (w <= 0 || joint >= jointMatrices.size()) continue;
        // Blends the matrices by weight: two joints at 0.5 each, moved by 2 and 4, move the vertex
        // by 3.
        m += jointMatrices[joint] * w;
        total += w;
      }
      // When no joint counted, m is still zero and would collapse the vertex to the origin.
      if (total <= 0) m = globals[item.node];
    }
    const Vec4 position = m * Vec4(p.positions[v], 1.0f);
    // The 3x3 part leaves out translation, which must not affect a direction.
    const Vec3 normal = glm::mat3(m) * p.normals[v];
    out[0] = position.x;
    out[1] = position.y;
    out[2] = position.z;
    out[3] = normal.x;
    out[4] = normal.y;
    out[5] = normal.z;
  }
}

void Sprite3D::draw(Renderer& renderer, const Mat4& transform) {
  if (drawItems.empty()) return;
  GLProgram* program = sprite3dProgram();
  const Color3B tint = getDisplayedColor();
  const float opacity = getDisplayedOpacity() / 255.0f;
  for (DrawItem& item : drawItems) {
    if (skinDirty) skin(item);
    // Each item has its own state because u_color differs per primitive.
    if (!item.state || item.state->getGLProgram() != program)
      item.state = GLProgramState::create(program);
    const Vec4& base = item.primitive->baseColor;
    // Material alpha 0.5 at opacity 255 gives a = 0.5, so full red is sent as 0.5 and the mesh is
    // blended.
    const float a = base.a * opacity;
    // Premultiplied, so a faded model blends like every other node.
    item.state->setUniformVec4("u_color",
                               Vec4(base.r * tint.r / 255.0f * a, base.g * tint.g / 255.0f * a,
                                    base.b * tint.b / 255.0f * a, a));
    MeshCommand command;
    command.globalZ = getGlobalZOrder();
    command.cameraMask = getCameraMask();
    command.vertices = item.vertices.data();
    command.vertexCount = item.primitive->positions.size();
    command.strideFloats = kFloatsPerVertex;
    command.attributes = {{GLProgram::VERTEX_ATTRIB_POSITION, 3, 0},
                          {GLProgram::VERTEX_ATTRIB_FIRST_EXTRA, 3, 3}};
    command.indices = item.primitive->indices.data();
    command.indexCount = item.primitive->indices.size();
    command.programState = item.state.get();
    command.blend = a < 1.0f ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::DISABLE;
    // The vertices are already in the sprite's space, so only the sprite's own transform is left
    // to apply.
    command.transform = transform;
    command.cullBackFaces = cullBackFaces;
    renderer.addMesh(command);
  }
  // Cleared after the loop, since every item has to see the flag.
  skinDirty = false;
}

}  // namespace engine
