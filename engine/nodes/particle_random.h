// The random source of particle systems: a seedable Mersenne twister whose raw output is
// turned into floats by hand, so a seed gives the same particles on every platform and test
// runs can assert exact bounds.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class ParticleRandom {
 public:
  explicit ParticleRandom(uint32_t seed = 5489u) : engine(seed) {}
  void seed(uint32_t s) { engine.seed(s); }
  // Uniform in [-1, 1].
  float minusOneToOne() {
    return static_cast<float>(static_cast<double>(engine()) / 4294967295.0 * 2.0 - 1.0);
  }

 private:
  std::mt19937 engine;
};

}  // namespace engine
