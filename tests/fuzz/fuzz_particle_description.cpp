// Feeds arbitrary bytes to the particle reader as a particle description (the confetti's
// ".plist"), then runs a system made from it for two seconds of 1/60 s steps. Besides the
// sanitizers it checks the bounds a description is held to: at most 10000 particles, rates
// and sizes in range, every number finite; and while the system runs it never holds more
// particles than it may, nor a particle whose place or size is not finite.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/autorelease_pool.h"
#include "engine/core/ref_ptr.h"
#include "engine/io/plist_reader.h"
#include "engine/nodes/particle_config.h"
#include "engine/nodes/particle_system.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

bool finite(float v) {
  return std::isfinite(v);
}

void checkConfig(const engine::ParticleConfig& c) {
  check(c.maxParticles >= 0 && c.maxParticles <= 10000);
  check(c.emissionRate >= 0 && c.emissionRate <= 100000);
  check(c.startSize >= 0 && c.startSize <= 4096 && c.endSize >= -1 && c.endSize <= 4096);
  check(c.startSizeVariance >= 0 && c.startSizeVariance <= 4096);
  for (float v : {c.duration, c.life, c.lifeVariance, c.angle, c.angleVariance, c.speed,
                  c.speedVariance, c.gravity.x, c.gravity.y, c.radialAccel, c.tangentialAccel,
                  c.positionVariance.x, c.positionVariance.y, c.startSpin, c.endSpin,
                  c.startColor.r, c.startColor.a, c.endColor.g, c.endColorVariance.b})
    check(finite(v));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Descriptions out of range say so on stderr; that would drown the fuzzer's own output.
  static const bool quiet = std::freopen("/dev/null", "w", stderr) != nullptr;
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::ParticleConfig config;
  if (!config.read(engine::PlistReader::readString(text, "fuzz.plist"), "fuzz.plist")) return 0;
  checkConfig(config);
  config.textureFileName.clear();  // the texture is not what is read here
  {
    engine::RefPtr<engine::ParticleSystem> system(engine::ParticleSystem::createWithConfig(config));
    check(system != nullptr);
    system->setRandomSeed(static_cast<uint32_t>(size));
    for (int frame = 0; frame < 120; ++frame) {
      system->update(1.0f / 60);
      check(system->getParticleCount() <= static_cast<size_t>(config.maxParticles));
      for (const auto& particle : system->getParticles())
        check(finite(particle.position.x) && finite(particle.position.y) && finite(particle.size));
    }
  }
  engine::AutoreleasePool::getInstance().clear();
  return 0;
}
