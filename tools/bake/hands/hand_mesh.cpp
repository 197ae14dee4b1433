#include "tools/bake/hands/hand_mesh.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace hands {

namespace {

constexpr int kSegments = 18;

float signedPow(float x, float e) {
  return std::copysign(std::pow(std::fabs(x), e), x);
}

// A rounded box (superellipsoid) with the given half extents, long axis on Y.
SurfaceFn cushion(glm::vec3 half, float roundness) {
  return [half, roundness](float v, float u) {
    const float lat = (v - 0.5f) * glm::pi<float>();
    const float lon = 2 * glm::pi<float>() * u;
    const float ring = signedPow(std::cos(lat), roundness);
    return glm::vec3(half.x * ring * signedPow(std::cos(lon), roundness),
                     half.y * signedPow(std::sin(lat), roundness),
                     half.z * ring * signedPow(std::sin(lon), roundness));
  };
}

// Profile of two spheres (radius r0 at y 0, r1 at y length) joined by their common tangent.
std::vector<glm::vec2> capsuleProfile(float length, float r0, float r1) {
  const float alpha = std::asin(std::clamp((r0 - r1) / length, -0.9f, 0.9f));
  std::vector<glm::vec2> profile;
  const int steps = 8;
  for (int i = 0; i <= steps; ++i) {
    const float phi = -glm::half_pi<float>() + (alpha + glm::half_pi<float>()) * i / steps;
    profile.push_back({r0 * std::sin(phi), r0 * std::cos(phi)});
  }
  for (int i = 0; i <= steps; ++i) {
    const float phi = alpha + (glm::half_pi<float>() - alpha) * i / steps;
    profile.push_back({length + r1 * std::sin(phi), r1 * std::cos(phi)});
  }
  return profile;
}

// Profile of a cylinder from y0 to y1 with rounded rims.
std::vector<glm::vec2> cuffProfile(float y0, float y1, float radius, float rim) {
  std::vector<glm::vec2> profile{{y0, 0}};
  const int steps = 5;
  for (int i = 0; i <= steps; ++i) {
    const float a = glm::half_pi<float>() * i / steps;
    profile.push_back({y0 + rim - rim * std::cos(a), radius - rim + rim * std::sin(a)});
  }
  for (int i = 0; i <= steps; ++i) {
    const float a = glm::half_pi<float>() * i / steps;
    profile.push_back({y1 - rim + rim * std::sin(a), radius - rim + rim * std::cos(a)});
  }
  profile.push_back({y1, 0});
  return profile;
}

BonesFn rigid(int bone) {
  return [bone](glm::vec3) { return VertexBones{bone, bone, 0}; };
}

Primitive named(const char* material, glm::vec4 color) {
  Primitive p;
  p.material = material;
  p.color = color;
  return p;
}

void addPalm(Primitive& skin) {
  const HandShape& shape = handShape();
  const glm::vec3 half = shape.palmHalf;
  const float narrowing = shape.wristNarrowing;
  const SurfaceFn box = cushion(half, 0.55f);
  // Narrower towards the wrist, and the heel of the hand a little thicker than the knuckles.
  const SurfaceFn palm = [box, half, narrowing](float v, float u) {
    glm::vec3 p = box(v, u);
    const float t = (p.y + half.y) / (2 * half.y);
    p.x *= glm::mix(narrowing, 1.0f, t);
    p.z *= glm::mix(1.12f, 0.92f, t);
    return p;
  };
  addSurface(skin, 22, 28, palm, glm::translate(glm::mat4(1), shape.palmCenter), rigid(kHandBone));
  // The forearm's first inch, hidden by the sleeve except at the wrist.
  const glm::mat4 wrist = glm::scale(glm::translate(glm::mat4(1), {0, -90, 0}), {1, 1, 0.8f});
  addSurface(skin, 14, kSegments,
             revolve(capsuleProfile(110, shape.wristRadius, shape.wristRadius - 4)), wrist,
             rigid(kHandBone));
}

void addFinger(Primitive& skin, Primitive& nails, int f,
               const std::array<glm::mat4, kBonesPerHand>& bind) {
  const FingerShape& finger = handShape().fingers[f];
  for (int k = 0; k < kPhalanges; ++k) {
    const int bone = fingerBone(f, k);
    const int parent = boneParent(bone);
    const float r0 = phalanxRadius(finger, k);
    const float r1 = k + 1 < kPhalanges ? phalanxRadius(finger, k + 1) : r0 * 0.92f;
    const float length = finger.length[k];
    const glm::mat4 place = bind[bone];
    const glm::mat4 toBone = glm::inverse(place);
    // Around the joint the skin follows both bones half and half, so a bent joint stays round.
    const BonesFn bones = [bone, parent, r0, toBone](glm::vec3 p) {
      const float y = glm::vec3(toBone * glm::vec4(p, 1)).y;
      const float t = std::clamp(y / (0.8f * r0), -1.0f, 1.0f);
      const float own = 0.5f + 0.5f * t * (2 - std::fabs(t));
      return VertexBones{parent, bone, own};
    };
    addSurface(skin, 16, kSegments, revolve(capsuleProfile(length, r0, r1)), place, bones);
    if (k == kPhalanges - 1) {
      // The nail on the back of the fingertip (the back is -Z, the palm +Z).
      const glm::mat4 nail = glm::scale(glm::translate(place, {0, length * 0.62f, -r1 * 0.78f}),
                                        {r1 * 0.66f, length * 0.45f, r1 * 0.3f});
      addSurface(nails, 8, 14, cushion({1, 1, 1}, 0.8f), nail, rigid(bone));
    }
  }
}

void addTool(Primitive& tool) {
  // A flat modelling knife held across the fist: handle in the fingers, blade out past the
  // little finger, its flat side facing the palm's way.
  // The cushion's long axis is Y; turned a quarter about Z it lies along the hand's X.
  const glm::mat4 across = glm::rotate(glm::mat4(1), glm::half_pi<float>(), glm::vec3(0, 0, 1));
  addSurface(tool, 20, 14, cushion({21, 230, 7}, 0.35f),
             glm::translate(glm::mat4(1), {-110, 236, 40}) * across, rigid(kHandBone));
  addSurface(tool, 14, 14, cushion({27, 70, 20}, 0.5f),
             glm::translate(glm::mat4(1), {40, 236, 40}) * across, rigid(kHandBone));
}

}  // namespace

std::array<glm::mat4, kBonesPerHand> bindPose() {
  std::array<glm::mat4, kBonesPerHand> bind;
  for (int b = 0; b < kBonesPerHand; ++b) {
    const glm::mat4 local =
        glm::translate(glm::mat4(1), boneRestTranslation(b)) * glm::mat4_cast(boneRestRotation(b));
    const int parent = boneParent(b);
    bind[b] = parent < 0 ? local : bind[parent] * local;
  }
  return bind;
}

std::vector<Primitive> buildHandMesh(const HandMeshOptions& options) {
  const std::array<glm::mat4, kBonesPerHand> bind = bindPose();
  Primitive skin = named("Skin", kSkinColor);
  Primitive nails = named("Nail", kNailColor);
  Primitive sleeve = named("Sleeve", kSleeveColor);
  addPalm(skin);
  for (int f = 0; f < kFingers; ++f)
    addFinger(skin, nails, f, bind);
  const HandShape& shape = handShape();
  addSurface(sleeve, 12, 24, revolve(cuffProfile(-170, -22, shape.sleeveRadius, 20)),
             glm::scale(glm::mat4(1), {1, 1, 0.82f}), rigid(kHandBone));
  std::vector<Primitive> out{std::move(skin), std::move(nails), std::move(sleeve)};
  if (options.tool) {
    Primitive tool = named("Tool", kToolColor);
    addTool(tool);
    out.push_back(std::move(tool));
  }
  return out;
}

}  // namespace hands
