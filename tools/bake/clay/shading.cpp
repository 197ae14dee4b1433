/*
 * Turns points on the clay or the table into shading by sampling the scene's distance field. Clay
 * goes through two stages: lightClay derives normal, relief, tint and occlusion from the pieces
 * near the point and picks where the shadow ray starts, then finishClay mixes the lights once that
 * ray's result is known. The table follows the same split, ending in an opacity. Between the
 * stages the shadow comes from softShadow, or from softShadow4 for up to four rays, and these two
 * must keep identical steps and constants to agree. The thread_local lists are scratch storage
 * refilled by each call, not state to rely on.
 */
#include "tools/bake/clay/shading.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

#include "tools/bake/clay/noise.h"
#include "tools/bake/clay/sdf_math.h"

namespace clay {

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kRidgeSpacing = 0.022f;  // a finger's ridges on a figure about 2 units tall
constexpr float kRidgeDepth = 0.0009f;
constexpr float kLumpScale = 4.5f;  // hand-made unevenness, a few bumps per piece
constexpr float kLumpDepth = 0.007f;
constexpr float kPrintStretch = 1.5f;

// Rotates about the y axis, leaving height alone. At yaw 90 the angle is -90 degrees, so c = 0 and
// s = -1, and (0, 0, 1) becomes (-1, 0, 0).
glm::vec3 turned(const glm::vec3& v, float yawDegrees) {
  // The camera goes round the figure the other way from the figure's turn.
  float a = -yawDegrees * 3.14159265f / 180.0f;
  float c = std::cos(a), s = std::sin(a);
  return glm::vec3(c * v.x + s * v.z, v.y, -s * v.x + c * v.z);
}

lanes::V3 pack(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d) {
  return lanes::V3{lanes::F4{a.x, b.x, c.x, d.x}, lanes::F4{a.y, b.y, c.y, d.y},
                   lanes::F4{a.z, b.z, c.z, d.z}};
}

// Lambert term shifted so that it reaches 0 at nl = -wrap instead of 0 and still peaks at 1. With
// wrap 0.3, a surface edge-on to the light gets 0.3 / 1.3, about 0.23.
float wrapLight(float nl, float wrap) {
  return std::max(0.0f, (nl + wrap) / (1.0f + wrap));
}

// Four taps at the corners of a tetrahedron. The corner vectors sum to zero, so the distance at p
// itself cancels and what remains points along the gradient. Where the taps cancel completely,
// straight up is returned rather than dividing by zero.
glm::vec3 fieldNormal(const Scene& scene, const PieceList& list, const glm::vec3& p, float h) {
  const glm::vec3 k0(1, -1, -1), k1(-1, -1, 1), k2(-1, 1, -1), k3(1, 1, 1);
  // The four taps in one go; each lane is the distance at its tap.
  lanes::F4 d = scene.distance4(pack(p + k0 * h, p + k1 * h, p + k2 * h, p + k3 * h), list);
  glm::vec3 n = k0 * d[0] + k1 * d[1] + k2 * d[2] + k3 * d[3];
  float len = glm::length(n);
  return len > 0.0f ? n / len : glm::vec3(0, 1, 0);
}

// Over open, flat clay the distance at height h is h, so a shortfall means something else is close
// by. Nearer taps weigh more. If all five distances were 0 the weighted sum would be about 0.206,
// leaving 1 - 0.617 = 0.38 of the light.
float ambientOcclusion(const Scene& scene, const PieceList& list, const glm::vec3& p,
                       const glm::vec3& n, bool table) {
  const float heights[5] = {0.02f, 0.05f, 0.09f, 0.15f, 0.23f};
  glm::vec3 at[5];
  for (int i = 0; i < 5; ++i)
    at[i] = p + n * heights[i];
  // The first four heights together, the fifth alone; the sum keeps its order.
  lanes::F4 first = scene.distance4(pack(at[0], at[1], at[2], at[3]), list);
  float d[5] = {first[0], first[1], first[2], first[3], scene.distance(at[4], list)};
  float occlusion = 0.0f, weight = 1.0f;
  for (int i = 0; i < 5; ++i) {
    float h = heights[i];
    // The table is the plane y = 0, so a tap's own height is its distance to it.
    float distance = table ? std::min(d[i], at[i].y) : d[i];
    occlusion += std::max(h - distance, 0.0f) * weight;
    weight *= 0.7f;
  }
  return std::clamp(1.0f - occlusion * 3.0f, 0.0f, 1.0f);
}

// Height gradient of the prints and lumps at a point, in figure space.
glm::vec3 surfaceRelief(const ScenePiece& piece, const glm::vec3& p, float pixel, float& printed,
                        bool fingerprints, uint32_t seed) {
  glm::vec3 local = piece.toLocal * (p - piece.origin);
  // Dividing piece-space lengths by this gives figure units, which keeps lumps and ridges the same
  // size on small and large pieces. The floor guards the division against a scale of zero.
  float unit = 1.0f / std::max(piece.distanceScale, 1e-3f);  // piece units per figure unit
  // Gradients below are taken in piece space (hence the 1 / unit) and turned back at the end.
  glm::vec3 gradient =
      valueNoiseGradient(local * (kLumpScale / unit), seed) * (kLumpDepth * kLumpScale / unit);
  printed = 0.0f;
  // Ridges closer than about two pixels would only flicker; fade them out instead.
  float visible = std::clamp((kRidgeSpacing / pixel - 2.0f) / 2.0f, 0.0f, 1.0f);
  // The ridge fade is full at four pixels per ridge (pixel 0.0055) and gone at two (pixel 0.011),
  // where the whole loop is skipped.
  if (fingerprints && visible > 0.0f) {
    for (const Fingerprint& print : piece.prints) {
      // Prints are oval: stretch the rings along the print's own axis.
      glm::vec3 raw = local - print.centre;
      glm::vec3 offset = raw + print.axis * (glm::dot(raw, print.axis) * (kPrintStretch - 1.0f));
      float dist = glm::length(offset);
      float ring = (dist - print.depth) / unit;  // figure units from the print's middle
      float reach = print.reach / unit;
      // The second test protects the division by dist below, since the direction is undefined at
      // the print's middle.
      if (ring >= reach || dist < 1e-5f) continue;
      float fade = 1.0f - smoothStep(reach * 0.35f, reach, ring);
      float wobble = valueNoise(local * 9.0f, seed + 3u) * 1.8f;  // loops, not perfect circles
      // Derivative of a sine ridge profile with respect to ring, treating fade and wobble as
      // constant. Its peak is 6.283 / 0.022 * 0.0009, a slope of about 0.26.
      float slope = std::cos(kTwoPi * ring / kRidgeSpacing + print.phase + wobble) *
                    (kTwoPi / kRidgeSpacing) * kRidgeDepth * fade * visible;
      // dist is the length of an already stretched vector, so by the chain rule its gradient needs
      // the same stretch applied once more.
      glm::vec3 along =
          offset + print.axis * (glm::dot(offset, print.axis) * (kPrintStretch - 1.0f));
      gradient += (along / dist) * (slope / unit);
      // Overlapping prints add their slopes, but the sheen only needs the strongest one, which
      // keeps this within 0..1.
      printed = std::max(printed, fade * visible);
    }
  }
  // Gradients are covectors: they go back to figure space through the transpose.
  return glm::transpose(piece.toLocal) * gradient;
}

}  // namespace

// Marches towards the light and keeps the smallest softness * h / t, so a near miss far from the
// start dims more than the same miss close by. With softness 6, a gap of 0.05 at t = 0.6 gives
// 0.5. Running out of steps or passing t = 4 counts as a miss and keeps the light found so far.
float softShadow(const Scene& scene, const glm::vec3& p, const glm::vec3& toLight, float softness) {
  thread_local PieceList list;  // reused, not allocated per ray
  float enter = 0.0f;
  scene.piecesOnRay(p, toLight, list, enter);
  if (list.empty()) return 1.0f;
  float light = 1.0f;
  // Skips the empty stretch before the first bound; the minimum also keeps t from being zero in
  // the division below.
  float t = std::max(enter, 0.01f);
  for (int i = 0; i < 48 && t < 4.0f; ++i) {
    float h = scene.distance(p + toLight * t, list);
    if (h < 0.0005f) return 0.0f;
    light = std::min(light, softness * h / t);
    // The lower limit keeps grazing rays from stalling, the upper one keeps samples dense enough
    // to notice the penumbra.
    t += std::clamp(h, 0.008f, 0.25f);
  }
  return smoothStep(0.0f, 1.0f, light);
}

void softShadow4(const Scene& scene, const glm::vec3* from, const float* softness, int wanted,
                 const glm::vec3& toLight, float* out) {
  using namespace lanes;
  thread_local PieceList lists[kLanes];
  thread_local PieceList joined;
  thread_local std::vector<uint8_t> members, bitsOf;
  // Clears the bits left by the previous call on this thread, and resizes for a scene with another
  // number of pieces.
  bitsOf.assign(scene.pieces().size(), 0);
  float light[kLanes], t[kLanes];
  int marching = 0;
  for (int l = 0; l < kLanes; ++l) {
    light[l] = 1.0f;
    t[l] = 0.0f;
    // An unwanted lane keeps a stale list from an earlier call, so the closing loop has to skip it
    // as well.
    if (!(wanted & (1 << l))) continue;
    float enter = 0.0f;
    scene.piecesOnRay(from[l], toLight, lists[l], enter);
    t[l] = std::max(enter, 0.01f);
    if (lists[l].empty()) continue;  // nothing between the point and the light
    // Matches the scalar loop's condition: a ray entering its first bound at 4 or beyond takes no
    // step and stays fully lit.
    if (!(t[l] < 4.0f)) continue;
    marching |= 1 << l;
    for (uint16_t index : lists[l])
      bitsOf[index] |= static_cast<uint8_t>(1 << l);
  }
  Scene::joinLanes(bitsOf, joined, members);
  int dark = 0;
  V3 origin = lanes::pack(from);
  for (int i = 0; i < 48 && marching != 0; ++i) {
    F4 tv{t[0], t[1], t[2], t[3]};
    V3 p{origin.x + toLight.x * tv, origin.y + toLight.y * tv, origin.z + toLight.z * tv};
    // Lanes that have finished are left out through `marching`; their values in h are meaningless
    // and must not be read.
    F4 h = scene.distance4(p, joined, members.data(), marching);
    for (int l = 0; l < kLanes; ++l) {
      if (!(marching & (1 << l))) continue;
      if (h[l] < 0.0005f) {
        // Kept apart from light[l] so that a hit yields exactly 0, like the early return in
        // softShadow.
        dark |= 1 << l;
        marching &= ~(1 << l);
        continue;
      }
      light[l] = std::min(light[l], softness[l] * h[l] / t[l]);
      t[l] += std::clamp(h[l], 0.008f, 0.25f);
      if (!(t[l] < 4.0f)) marching &= ~(1 << l);
    }
  }
  for (int l = 0; l < kLanes; ++l) {
    if (!(wanted & (1 << l))) continue;
    out[l] = (dark & (1 << l)) ? 0.0f : lists[l].empty() ? 1.0f : smoothStep(0.0f, 1.0f, light[l]);
  }
}

Lights lightsFor(float yawDegrees, float elevationDegrees) {
  Lights lights;
  lights.key = turned(glm::normalize(glm::vec3(-0.35f, 0.88f, 0.32f)), yawDegrees);
  lights.fill = turned(glm::normalize(glm::vec3(0.75f, 0.30f, 0.55f)), yawDegrees);
  lights.rim = turned(glm::normalize(glm::vec3(0.35f, 0.45f, -0.82f)), yawDegrees);
  float e = elevationDegrees * 3.14159265f / 180.0f;
  lights.eye = turned(glm::vec3(0.0f, std::sin(e), std::cos(e)), yawDegrees);
  return lights;
}

// in.surface.piece must be a real index into pieces(); the default of -1 in SurfacePoint is not
// checked here. The search reach of 0.25 goes just past the farthest occlusion tap at 0.23.
ClayLight lightClay(const Scene& scene, const ShadeInput& in) {
  thread_local PieceList near;
  scene.piecesNear(in.point, 0.25f, near);
  glm::vec3 n = fieldNormal(scene, near, in.point, std::max(in.pixel * 0.5f, 0.0008f));
  const ScenePiece& piece = scene.pieces()[in.surface.piece];
  // Seeding by piece index gives pieces of the same shape different lumps and tint, yet the same
  // ones on each run.
  uint32_t seed = hash32(static_cast<uint32_t>(in.surface.piece) + 101u);
  ClayLight out;
  glm::vec3 relief = surfaceRelief(piece, in.point, in.pixel, out.printed, in.fingerprints, seed);
  // Only the part of the relief along the surface tilts the normal, away from the uphill side.
  out.bumped = glm::normalize(n - (relief - n * glm::dot(relief, n)));

  out.albedo = in.surface.albedo;
  float tint = valueNoise((piece.toLocal * (in.point - piece.origin)) * 7.0f, seed + 9u);
  out.albedo *= 1.0f + 0.035f * tint;  // clay is never perfectly even in colour

  // Uses the smooth normal, so prints and lumps do not shift the occlusion taps or the shadow
  // start.
  out.ao = ambientOcclusion(scene, near, in.point, n, in.table);
  out.shadowFrom = in.point + n * 0.004f;
  return out;
}

glm::vec3 finishClay(const Lights& lights, const ClayLight& in, float shadow) {
  const glm::vec3& bumped = in.bumped;
  const glm::vec3& albedo = in.albedo;
  float ao = in.ao;
  float keyDot = glm::dot(bumped, lights.key);
  // A fully shadowed point keeps a quarter of the key light.
  float key = wrapLight(keyDot, 0.3f) * (0.25f + 0.75f * shadow);
  float fill = wrapLight(glm::dot(bumped, lights.fill), 0.5f);
  float sky = 0.55f + 0.45f * bumped.y;
  float bounce = std::max(0.0f, -bumped.y) * 0.8f + 0.2f;  // the white table lights from below

  glm::vec3 color = albedo * (0.78f * key + 0.20f * fill + (0.26f * sky + 0.10f * bounce) * ao);
  // Light that entered the wax comes out a little past the terminator, deeper in colour.
  float scatter = std::max(wrapLight(keyDot, 1.0f) - std::max(keyDot, 0.0f), 0.0f);
  // The extra is largest at the terminator: keyDot 0 gives 0.5, while 1 and -1 both give 0.
  // Squaring the albedo deepens the colour.
  color += albedo * albedo * scatter * 0.35f * (0.4f + 0.6f * shadow) * ao;

  float facing = std::max(glm::dot(bumped, lights.eye), 0.0f);
  float rim = std::pow(1.0f - facing, 3.0f) * wrapLight(glm::dot(bumped, lights.rim), 0.4f);
  color += (albedo * 0.6f + glm::vec3(0.08f)) * rim * 0.35f * ao;

  glm::vec3 half = glm::normalize(lights.key + lights.eye);
  float gloss = 0.07f * (1.0f - 0.5f * in.printed);  // a print roughens the sheen
  float sheen = std::pow(std::max(glm::dot(bumped, half), 0.0f), 22.0f);
  float fresnel = 0.6f + 0.4f * std::pow(1.0f - facing, 5.0f);
  color += glm::vec3(gloss * sheen * fresnel * shadow);
  return color;
}

glm::vec3 shadeClay(const Scene& scene, const Lights& lights, const ShadeInput& in) {
  ClayLight light = lightClay(scene, in);
  return finishClay(lights, light, softShadow(scene, light.shadowFrom, lights.key, kClaySoftness));
}

// Measures each shortfall as a fraction of its height, unlike ambientOcclusion. The weights add up
// to about 3.36, so dividing by 2.4 reaches full occlusion before all the taps are blocked. With
// no pieces near, the result is 0.
float tableOcclusion(const Scene& scene, const glm::vec3& point) {
  thread_local PieceList near;
  scene.piecesNear(point, 0.45f, near);
  float occlusion = 0.0f;
  if (!near.empty()) {
    const float heights[5] = {0.02f, 0.06f, 0.13f, 0.24f, 0.40f};
    glm::vec3 at[5];
    for (int i = 0; i < 5; ++i)
      at[i] = point + glm::vec3(0, heights[i], 0);
    lanes::F4 first = scene.distance4(pack(at[0], at[1], at[2], at[3]), near);
    float d[5] = {first[0], first[1], first[2], first[3], scene.distance(at[4], near)};
    float weight = 1.0f;
    for (int i = 0; i < 5; ++i) {
      float h = heights[i];
      occlusion += std::clamp((h - d[i]) / h, 0.0f, 1.0f) * weight;
      weight *= 0.8f;
    }
    occlusion = std::clamp(occlusion / 2.4f, 0.0f, 1.0f);
  }
  return occlusion;
}

glm::vec3 tableShadowFrom(const glm::vec3& point) {
  return point + glm::vec3(0, 0.002f, 0);
}

// Combines the two as light passing through two filters, so they never add up past full dark. Cast
// shadow alone gives 0.35 * 0.58, about 0.20; with full occlusion too it is about 0.56.
float finishTable(float occlusion, float light) {
  float shade = 1.0f - light;
  // Mostly the soft darkening right under the clay; the cast shadow only a hint beside it.
  float dark = 1.0f - (1.0f - occlusion * 0.95f) * (1.0f - shade * 0.35f);
  return std::clamp(dark, 0.0f, 1.0f) * 0.58f;
}

float tableShadow(const Scene& scene, const Lights& lights, const glm::vec3& point) {
  float occlusion = tableOcclusion(scene, point);
  return finishTable(occlusion,
                     softShadow(scene, tableShadowFrom(point), lights.key, kTableSoftness));
}

// Unchanged up to the knee, then an exponential approach to 1 that starts with slope 1, so no kink
// shows. An input of 1.0 comes out near 0.91, and negative values become 0.
glm::vec3 toneCurve(const glm::vec3& linear) {
  glm::vec3 out;
  for (int i = 0; i < 3; ++i) {
    float c = std::max(linear[i], 0.0f);
    const float knee = 0.75f;
    out[i] = c <= knee ? c : knee + (1.0f - knee) * (1.0f - std::exp(-(c - knee) / (1.0f - knee)));
  }
  return out;
}

}  // namespace clay
