#include "tools/bake/clay/noise.h"

#include <cmath>

namespace clay {

uint32_t hash32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

float latticeValue(int x, int y, int z, uint32_t seed) {
  uint32_t h =
      hash32(static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
             static_cast<uint32_t>(z) * 0xcb1ab31fu ^ seed);
  return (h & 0xffffffu) / 16777215.0f;
}

namespace {
float fade(float t) {
  return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}
float lerp(float a, float b, float t) {
  return a + (b - a) * t;
}
}  // namespace

float valueNoise(const glm::vec3& p, uint32_t seed) {
  float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
  int x = static_cast<int>(fx), y = static_cast<int>(fy), z = static_cast<int>(fz);
  float u = fade(p.x - fx), v = fade(p.y - fy), w = fade(p.z - fz);
  float c000 = latticeValue(x, y, z, seed), c100 = latticeValue(x + 1, y, z, seed);
  float c010 = latticeValue(x, y + 1, z, seed), c110 = latticeValue(x + 1, y + 1, z, seed);
  float c001 = latticeValue(x, y, z + 1, seed), c101 = latticeValue(x + 1, y, z + 1, seed);
  float c011 = latticeValue(x, y + 1, z + 1, seed), c111 = latticeValue(x + 1, y + 1, z + 1, seed);
  float a = lerp(lerp(c000, c100, u), lerp(c010, c110, u), v);
  float b = lerp(lerp(c001, c101, u), lerp(c011, c111, u), v);
  return lerp(a, b, w) * 2.0f - 1.0f;
}

glm::vec3 valueNoiseGradient(const glm::vec3& p, uint32_t seed) {
  const float h = 0.05f;
  return glm::vec3(
             valueNoise(p + glm::vec3(h, 0, 0), seed) - valueNoise(p - glm::vec3(h, 0, 0), seed),
             valueNoise(p + glm::vec3(0, h, 0), seed) - valueNoise(p - glm::vec3(0, h, 0), seed),
             valueNoise(p + glm::vec3(0, 0, h), seed) - valueNoise(p - glm::vec3(0, 0, h), seed)) /
         (2.0f * h);
}

}  // namespace clay
