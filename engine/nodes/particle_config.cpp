#include "engine/nodes/particle_config.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

namespace {

// What a description may ask for. A burst is usually a few dozen particles; beyond these a
// typo would reserve gigabytes or draw quads larger than any screen.
constexpr int kMaxParticles = 10000;
constexpr float kMaxEmissionRate = 100000;
constexpr float kMaxSize = 4096;
constexpr float kMaxMagnitude = 1e6f;  // any other number: seconds, degrees, points a second

// Collects the keys whose values were out of range, for one diagnostic per description.
class Reader {
 public:
  explicit Reader(const Value& d) : d(d) {}

  // Reads `key` into `out` when present, so defaults survive missing keys. A value that is not
  // finite keeps the default; one outside low..high is clamped.
  void number(const char* key, float& out, float low = -kMaxMagnitude, float high = kMaxMagnitude) {
    if (!d.hasKey(key)) return;
    const float value = d[key].asFloat();
    if (!std::isfinite(value)) return refuse(key);
    if (value < low || value > high) refuse(key);
    out = std::clamp(value, low, high);
  }

  void count(const char* key, int& out, int high) {
    if (!d.hasKey(key)) return;
    const int value = d[key].asInt();
    if (value < 0 || value > high) refuse(key);
    out = std::clamp(value, 0, high);
  }

  void color(const std::string& prefix, Color4F& out) {
    number((prefix + "Red").c_str(), out.r);
    number((prefix + "Green").c_str(), out.g);
    number((prefix + "Blue").c_str(), out.b);
    number((prefix + "Alpha").c_str(), out.a);
  }

  const std::string& refused() const { return keys; }

 private:
  void refuse(const char* key) { keys += (keys.empty() ? "" : ", ") + std::string(key); }

  const Value& d;
  std::string keys;
};

}  // namespace

bool ParticleConfig::read(const Value& d, const std::string& name) {
  if (!d.isMap()) {
    Log::diagnosticf("ParticleSystem", "%s is not a particle description", name.c_str());
    return false;
  }
  Reader r(d);
  r.count("maxParticles", maxParticles, kMaxParticles);
  r.number("duration", duration);
  r.number("particleLifespan", life);
  r.number("particleLifespanVariance", lifeVariance);
  if (d.hasKey("emissionRate"))
    r.number("emissionRate", emissionRate, 0, kMaxEmissionRate);
  else if (life > 0)
    emissionRate = std::min(static_cast<float>(maxParticles) / life, kMaxEmissionRate);
  r.number("angle", angle);
  r.number("angleVariance", angleVariance);
  r.number("speed", speed);
  r.number("speedVariance", speedVariance);
  r.number("gravityx", gravity.x);
  r.number("gravityy", gravity.y);
  r.number("radialAcceleration", radialAccel);
  r.number("radialAccelVariance", radialAccelVariance);
  r.number("tangentialAcceleration", tangentialAccel);
  r.number("tangentialAccelVariance", tangentialAccelVariance);
  r.number("sourcePositionVariancex", positionVariance.x);
  r.number("sourcePositionVariancey", positionVariance.y);
  r.number("startParticleSize", startSize, 0, kMaxSize);
  r.number("startParticleSizeVariance", startSizeVariance, 0, kMaxSize);
  r.number("finishParticleSize", endSize, -1, kMaxSize);
  r.number("finishParticleSizeVariance", endSizeVariance, 0, kMaxSize);
  r.number("rotationStart", startSpin);
  r.number("rotationStartVariance", startSpinVariance);
  r.number("rotationEnd", endSpin);
  r.number("rotationEndVariance", endSpinVariance);
  r.color("startColor", startColor);
  r.color("startColorVariance", startColorVariance);
  r.color("finishColor", endColor);
  r.color("finishColorVariance", endColorVariance);
  if (d.hasKey("blendFuncSource")) blend.src = static_cast<unsigned>(d["blendFuncSource"].asInt());
  if (d.hasKey("blendFuncDestination"))
    blend.dst = static_cast<unsigned>(d["blendFuncDestination"].asInt());
  if (!r.refused().empty())
    Log::diagnosticf("ParticleSystem", "%s asks for out-of-range %s; using the nearest allowed values",
                     name.c_str(), r.refused().c_str());
  textureFileName = d["textureFileName"].asString();
  if (d["emitterType"].asInt() != 0)
    Log::diagnosticf("ParticleSystem", "%s uses the radial emitter mode, read as gravity mode",
                     name.c_str());
  return true;
}

}  // namespace engine
