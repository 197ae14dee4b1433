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

namespace {

// The eight lattice values round one cell.
struct Cell {
  int x = 0, y = 0, z = 0;
  float c[8];
};

void fillCell(Cell& cell, int x, int y, int z, uint32_t seed) {
  cell.x = x;
  cell.y = y;
  cell.z = z;
  cell.c[0] = latticeValue(x, y, z, seed);
  cell.c[1] = latticeValue(x + 1, y, z, seed);
  cell.c[2] = latticeValue(x, y + 1, z, seed);
  cell.c[3] = latticeValue(x + 1, y + 1, z, seed);
  cell.c[4] = latticeValue(x, y, z + 1, seed);
  cell.c[5] = latticeValue(x + 1, y, z + 1, seed);
  cell.c[6] = latticeValue(x, y + 1, z + 1, seed);
  cell.c[7] = latticeValue(x + 1, y + 1, z + 1, seed);
}

// The noise at p, reusing `cell` when p lies in it (the lattice values are a pure function of
// the cell, so the result is the same either way).
float noiseIn(Cell& cell, bool& filled, const glm::vec3& p, uint32_t seed) {
  float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
  int x = static_cast<int>(fx), y = static_cast<int>(fy), z = static_cast<int>(fz);
  if (!filled || x != cell.x || y != cell.y || z != cell.z) {
    fillCell(cell, x, y, z, seed);
    filled = true;
  }
  float u = fade(p.x - fx), v = fade(p.y - fy), w = fade(p.z - fz);
  const float* c = cell.c;
  float a = lerp(lerp(c[0], c[1], u), lerp(c[2], c[3], u), v);
  float b = lerp(lerp(c[4], c[5], u), lerp(c[6], c[7], u), v);
  return lerp(a, b, w) * 2.0f - 1.0f;
}

}  // namespace

float valueNoise(const glm::vec3& p, uint32_t seed) {
  Cell cell;
  bool filled = false;
  return noiseIn(cell, filled, p, seed);
}

glm::vec3 valueNoiseGradient(const glm::vec3& p, uint32_t seed) {
  const float h = 0.05f;
  // The six samples nearly always share one cell: hash its corners once.
  Cell cell;
  bool filled = false;
  auto at = [&](const glm::vec3& q) { return noiseIn(cell, filled, q, seed); };
  return glm::vec3(at(p + glm::vec3(h, 0, 0)) - at(p - glm::vec3(h, 0, 0)),
                   at(p + glm::vec3(0, h, 0)) - at(p - glm::vec3(0, h, 0)),
                   at(p + glm::vec3(0, 0, h)) - at(p - glm::vec3(0, 0, h))) /
         (2.0f * h);
}

}  // namespace clay
