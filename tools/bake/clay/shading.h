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

// Linear colour, before the tone curve.
glm::vec3 shadeClay(const Scene& scene, const Lights& lights, const ShadeInput& input);

// Opacity of the shadow on the table at `point` (y = 0): 0 where the table is in full light.
float tableShadow(const Scene& scene, const Lights& lights, const glm::vec3& point);

// Filmic-like shoulder so white clay stays white without clipping, then 0..1.
glm::vec3 toneCurve(const glm::vec3& linear);

}  // namespace clay
