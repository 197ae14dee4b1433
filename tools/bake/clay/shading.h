// How a point of clay looks: soft key, fill and rim light wrapped round the terminator the
// way wax scatters it, sky and table bounce dimmed by ambient occlusion, a faint sheen broken
// by fingerprints, and the soft shadow the figure casts on the table under it.
#pragma once

#include <glm/vec3.hpp>

#include "tools/bake/clay/scene.h"

namespace clay {

// The light rig in figure space for one view; it turns with the camera.
struct Lights {
  glm::vec3 key{0.0f, 1.0f, 0.0f};  // unit vectors towards the lights
  glm::vec3 fill{0.0f, 1.0f, 0.0f};
  glm::vec3 rim{0.0f, 1.0f, 0.0f};
  glm::vec3 eye{0.0f, 0.0f, 1.0f};  // towards the camera
};

Lights lightsFor(float yawDegrees, float elevationDegrees);

struct ShadeInput {
  glm::vec3 point{0.0f};
  SurfacePoint surface;
  float pixel = 0.01f;  // figure units per pixel, so details finer than a pixel fade out
  bool fingerprints = true;
  bool table = true;  // the table darkens what lies on it
};

// How soft the key light's shadow is on the clay and on the table.
constexpr float kClaySoftness = 6.0f;
constexpr float kTableSoftness = 2.5f;

// Linear colour, before the tone curve.
glm::vec3 shadeClay(const Scene& scene, const Lights& lights, const ShadeInput& input);

// Opacity of the shadow on the table at `point` (y = 0): 0 where the table is in full light.
float tableShadow(const Scene& scene, const Lights& lights, const glm::vec3& point);

// The light reaching p from the direction `toLight` (unit), 0 in full shadow, 1 in full light:
// the penumbra from how closely the ray grazes the clay.
float softShadow(const Scene& scene, const glm::vec3& p, const glm::vec3& toLight, float softness);
// softShadow() for the lanes set in `wanted`, marched together with the same bits; out[l] is
// written for those lanes only.
void softShadow4(const Scene& scene, const glm::vec3* from, const float* softness, int wanted,
                 const glm::vec3& toLight, float* out);

// shadeClay in two halves, so that the shadow rays of four points can be traced together:
// what needs no shadow, then the colour once the shadow is known.
struct ClayLight {
  glm::vec3 bumped{0.0f, 1.0f, 0.0f};  // the normal with the prints and lumps
  glm::vec3 albedo{0.0f};
  float printed = 0.0f;
  float ao = 1.0f;
  glm::vec3 shadowFrom{0.0f};  // where the shadow ray to the key light starts
};
ClayLight lightClay(const Scene& scene, const ShadeInput& input);
glm::vec3 finishClay(const Lights& lights, const ClayLight& light, float shadow);

// tableShadow in the same two halves: the occlusion under the clay, where the shadow ray
// starts, and the opacity once the ray's light is known.
float tableOcclusion(const Scene& scene, const glm::vec3& point);
glm::vec3 tableShadowFrom(const glm::vec3& point);
float finishTable(float occlusion, float light);

// Filmic-like shoulder so white clay stays white without clipping, then 0..1.
glm::vec3 toneCurve(const glm::vec3& linear);

}  // namespace clay
