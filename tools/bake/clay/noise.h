// Deterministic value noise for the clay's surface: no tables, no global state, so the same
// point gives the same value on every thread and every run.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>

namespace clay {

uint32_t hash32(uint32_t x);
// 0..1 from an integer lattice point and a seed.
float latticeValue(int x, int y, int z, uint32_t seed);
// Smooth noise in -1..1 with features about one unit apart.
float valueNoise(const glm::vec3& p, uint32_t seed);
// Its gradient by central differences.
glm::vec3 valueNoiseGradient(const glm::vec3& p, uint32_t seed);

}  // namespace clay
