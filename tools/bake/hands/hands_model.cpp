/*
 * Turns a movement, a function from phase to hand poses, into a skinned and keyed model, and plays
 * that model back. Building samples the movement into per-node transforms, lays out nodes, skin
 * and mesh, then turns the samples into channels. Playback runs the other way: channels are
 * interpolated, multiplied down the node tree, and combined with the inverse bind matrices to move
 * the vertices. Both directions share one fixed numbering of nodes and joints, so a change to the
 * order in which nodes or joints are pushed must be made in the index helpers too.
 */
#include "tools/bake/hands/hands_model.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "tools/bake/hands/hand_math.h"
#include "tools/bake/hands/hand_mesh.h"

namespace hands {

namespace {

// Nodes are numbered by the order buildHandsModel pushes them: 0 the root, 1 the piece, 2 .. 17
// the right hand, 18 .. 33 the left, 34 the mesh.
constexpr int kPartIndex = 1;
constexpr int kFirstBone = 2;

// Node index of a bone; with 16 bones a hand, bone 3 is node 2 + 3 = 5 on the right and 2 + 16 + 3
// = 21 on the left.
int boneNode(bool left, int bone) {
  return kFirstBone + (left ? kBonesPerHand : 0) + bone;
}

ModelNode node(std::string name, int parent) {
  ModelNode n;
  n.name = std::move(name);
  n.parent = parent;
  return n;
}

// Rotates first and then moves, so the translation is measured in the parent's axes.
glm::mat4 compose(glm::vec3 t, glm::quat r) {
  return glm::translate(glm::mat4(1), t) * glm::mat4_cast(r);
}

// The local transforms of every animated node for one frame of the movement.
struct FrameTransforms {
  // Both lists are indexed by node, not by bone; nodes that nothing animates keep a zero
  // translation and the identity rotation.
  std::vector<glm::vec3> translations;
  std::vector<glm::quat> rotations;
};

// Poses one frame. Both hands arrive described as right hands, and the left one is reflected in x
// bone by bone, which is why a movement can give both sides the same pose.
FrameTransforms frameTransforms(const Demonstration& d, const HandsFrame& frame, size_t nodeCount) {
  FrameTransforms out{std::vector<glm::vec3>(nodeCount, glm::vec3(0)),
                      std::vector<glm::quat>(nodeCount, glm::quat(1, 0, 0, 0))};
  const glm::quat view = aroundX(d.viewTilt);
  for (int side = 0; side < 2; ++side) {
    const bool left = side == 1;
    const HandPose& pose = left ? frame.left : frame.right;
    const std::array<glm::quat, kBonesPerHand> bones = poseBones(pose);
    for (int b = 0; b < kBonesPerHand; ++b) {
      const int n = boneNode(left, b);
      // Only the hand bone travels; the others keep their rest offsets and just turn, so bone
      // lengths stay constant through the clip.
      glm::vec3 t = b == kHandBone ? pose.wrist : boneRestTranslation(b);
      glm::quat r = bones[b];
      if (left) {
        t = mirrored(t);
        r = mirrored(r);
      }
      // The view tilt goes on the hand bone alone. The finger bones inherit it through their
      // parents, and tilting them here as well would add it again at each joint.
      if (b == kHandBone) {
        t = view * t;
        r = view * r;
      }
      out.translations[n] = t;
      out.rotations[n] = glm::normalize(r);
    }
  }
  // The held piece is a flat picture: it follows on screen but never turns or leaves z = 0.
  const glm::vec3 part = view * frame.part;
  out.translations[kPartIndex] = glm::vec3(part.x, part.y, 0);
  return out;
}

// Makes the left hand's mesh from one built as a right hand. Joint numbers move up by 16, so (3,
// 4, 0, 0) becomes (19, 20, 0, 0); the last two slots stay 0 because addSurface gives them no
// weight.
Primitive mirroredPrimitive(const Primitive& p) {
  Primitive m = p;
  for (glm::vec3& v : m.positions)
    v = mirrored(v);
  for (glm::vec3& n : m.normals)
    n = mirrored(n);
  for (glm::u16vec4& j : m.joints)
    j += glm::u16vec4(kBonesPerHand, kBonesPerHand, 0, 0);
  // A reflection turns the triangles inside out; swap two corners to keep them facing out.
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
    std::swap(m.indices[t + 1], m.indices[t + 2]);
  return m;
}

// A triangle with no area and no colour: EMPTY keeps a skin but draws nothing.
Primitive invisiblePrimitive() {
  Primitive p;
  p.material = "Invisible";
  p.color = glm::vec4(0);
  for (int i = 0; i < 3; ++i) {
    p.positions.push_back(glm::vec3(0));
    p.normals.push_back(glm::vec3(0, 0, 1));
    p.joints.push_back(glm::u16vec4(0));
    // Full weight on joint 0 keeps the skinning sum valid for these vertices too.
    p.weights.push_back(glm::vec4(1, 0, 0, 0));
    p.indices.push_back(static_cast<uint16_t>(i));
  }
  return p;
}

glm::vec4 sample(const Channel& c, float t) {
  if (t <= c.times.front()) return c.values.front();
  if (t >= c.times.back()) return c.values.back();
  const size_t i =
      static_cast<size_t>(std::upper_bound(c.times.begin(), c.times.end(), t) - c.times.begin());
  const float s = (t - c.times[i - 1]) / (c.times[i] - c.times[i - 1]);
  if (!c.rotation) return glm::mix(c.values[i - 1], c.values[i], s);
  const glm::vec4& a = c.values[i - 1];
  const glm::vec4& b = c.values[i];
  // The quaternion constructor takes w first while channels store xyzw, hence the reordering here
  // and on the way back.
  const glm::quat q = glm::slerp(glm::quat(a.w, a.x, a.y, a.z), glm::quat(b.w, b.x, b.y, b.z), s);
  return glm::vec4(q.x, q.y, q.z, q.w);
}

}  // namespace

std::string sideBoneName(bool left, int bone) {
  return (left ? "L_" : "R_") + boneName(bone);
}

// Nodes come first, since their count sizes every sampled frame; the rest pose comes last, since
// it is copied from the first of those frames.
HandsModel buildHandsModel(const Demonstration& d, float seconds) {
  HandsModel model;
  model.name = d.name;
  model.duration = seconds;
  model.viewTilt = d.viewTilt;
  model.sheetPiece = d.sheetPiece;
  model.nodes.push_back(node("Hands", -1));
  model.nodes.push_back(node(kPartNode, 0));
  for (int side = 0; side < 2; ++side) {
    for (int b = 0; b < kBonesPerHand; ++b) {
      // A bone without a parent hangs from the root, node 0.
      const int parent = boneParent(b);
      model.nodes.push_back(
          node(sideBoneName(side == 1, b), parent < 0 ? 0 : boneNode(side == 1, parent)));
    }
  }
  ModelNode meshNode = node("HandsMesh", 0);
  meshNode.mesh = true;
  model.nodes.push_back(meshNode);
  for (size_t n = 1; n < model.nodes.size(); ++n)
    model.nodes[model.nodes[n].parent].children.push_back(static_cast<int>(n));

  // The skin: bind pose is the rig's straight hand at the origin, mirrored for the left.
  const std::array<glm::mat4, kBonesPerHand> bind = bindPose();
  const glm::mat4 mirror = glm::scale(glm::mat4(1), glm::vec3(-1, 1, 1));
  for (int side = 0; side < 2; ++side) {
    for (int b = 0; b < kBonesPerHand; ++b) {
      // This order defines the joint numbers stored in the vertices: 0 .. 15 right, 16 .. 31 left.
      model.joints.push_back(boneNode(side == 1, b));
      const glm::mat4 inverse = glm::inverse(bind[b]);
      // The mirror is its own inverse, so mirror * inverse * mirror is exactly the inverse of the
      // mirrored bind matrix. Reflecting on both sides also leaves a rotation a rotation, which
      // the left hand's quaternions can match.
      model.inverseBind.push_back(side == 1 ? mirror * inverse * mirror : inverse);
    }
  }
  if (d.visible) {
    // Same materials in the same order; only the right hand holds the tool.
    const std::vector<Primitive> right = buildHandMesh({d.tool});
    const std::vector<Primitive> left = buildHandMesh({false});
    for (size_t i = 0; i < right.size(); ++i) {
      Primitive both = right[i];
      // The right hand may have more primitives than the left; those beyond the left's count are
      // kept as they are.
      if (i < left.size()) append(both, mirroredPrimitive(left[i]));
      model.primitives.push_back(std::move(both));
    }
  } else {
    model.primitives.push_back(invisiblePrimitive());
  }

  // The clip: every animated node keyed at the same times over the whole length.
  const int keys = std::max(2, static_cast<int>(std::lround(seconds * kKeysPerSecond))) + 1;
  std::vector<FrameTransforms> frames;
  for (int k = 0; k < keys; ++k) {
    const float phase = static_cast<float>(k) / static_cast<float>(keys - 1);
    frames.push_back(frameTransforms(d, d.movement(phase), model.nodes.size()));
  }
  std::vector<float> times;
  for (int k = 0; k < keys; ++k)
    times.push_back(seconds * static_cast<float>(k) / (keys - 1));
  auto addChannel = [&](int node, bool rotation) {
    Channel c{node, rotation, times, {}};
    // Compared only from the second key on. It holds the key as stored, after any sign change, so
    // the choice of hemisphere carries along the whole channel.
    glm::quat previous(1, 0, 0, 0);
    for (const FrameTransforms& f : frames) {
      if (!rotation) {
        c.values.push_back(glm::vec4(f.translations[node], 0));
        continue;
      }
      glm::quat q = f.rotations[node];
      // Neighbouring keys in the same hemisphere, so interpolation takes the short way.
      if (!c.values.empty() && glm::dot(q, previous) < 0) q = -q;
      previous = q;
      c.values.push_back(glm::vec4(q.x, q.y, q.z, q.w));
    }
    model.channels.push_back(std::move(c));
  };
  // One channel for the piece, then for each hand one translation and 16 rotations: 1 + 2 * 17 =
  // 35 in all.
  addChannel(kPartIndex, false);
  for (int side = 0; side < 2; ++side) {
    addChannel(boneNode(side == 1, kHandBone), false);
    for (int b = 0; b < kBonesPerHand; ++b)
      addChannel(boneNode(side == 1, b), true);
  }

  // The rest pose is the clip's first frame, so the file looks right before it plays.
  for (size_t n = 1; n < model.nodes.size(); ++n) {
    if (model.nodes[n].mesh) continue;
    model.nodes[n].translation = frames.front().translations[n];
    model.nodes[n].rotation = frames.front().rotations[n];
  }
  return model;
}

// Starts from the rest pose and overwrites only what a channel drives, so the root and the mesh
// node keep their own transforms.
std::vector<glm::mat4> poseNodes(const HandsModel& model, float t) {
  std::vector<glm::vec3> translations;
  std::vector<glm::quat> rotations;
  for (const ModelNode& n : model.nodes) {
    translations.push_back(n.translation);
    rotations.push_back(n.rotation);
  }
  for (const Channel& c : model.channels) {
    const glm::vec4 v = sample(c, t);
    if (c.rotation)
      rotations[c.node] = glm::normalize(glm::quat(v.w, v.x, v.y, v.z));
    else
      translations[c.node] = glm::vec3(v);
  }
  // Parents come before their children in the node list.
  std::vector<glm::mat4> globals(model.nodes.size());
  for (size_t n = 0; n < model.nodes.size(); ++n) {
    const glm::mat4 local = compose(translations[n], rotations[n]);
    const int parent = model.nodes[n].parent;
    globals[n] = parent < 0 ? local : globals[parent] * local;
  }
  return globals;
}

// Blends each vertex's joint matrices by weight. The inverse bind matrix takes a vertex into its
// bone's frame and the posed bone brings it back out, so a bone standing in its bind pose leaves
// the vertex where it was.
std::vector<Primitive> skinnedPrimitives(const HandsModel& model, float t) {
  const std::vector<glm::mat4> globals = poseNodes(model, t);
  std::vector<glm::mat4> jointMatrices;
  for (size_t j = 0; j < model.joints.size(); ++j)
    jointMatrices.push_back(globals[model.joints[j]] * model.inverseBind[j]);
  std::vector<Primitive> out = model.primitives;
  for (Primitive& p : out) {
    for (size_t v = 0; v < p.positions.size(); ++v) {
      glm::mat4 m(0);
      for (int k = 0; k < 4; ++k)
        m += jointMatrices[p.joints[v][k]] * p.weights[v][k];
      p.positions[v] = glm::vec3(m * glm::vec4(p.positions[v], 1));
      // Normals ignore the translation, and since a blend of two rotations can shorten them, their
      // length is restored.
      p.normals[v] = glm::normalize(glm::mat3(m) * p.normals[v]);
    }
  }
  return out;
}

// Returns the first node of that name, or -1 when there is none.
int findNode(const HandsModel& model, const std::string& name) {
  for (size_t n = 0; n < model.nodes.size(); ++n)
    if (model.nodes[n].name == name) return static_cast<int>(n);
  return -1;
}

}  // namespace hands
