#include "engine/nodes/particle_config.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

namespace {

// Reads `key` into `out` when present, so defaults survive missing keys.
void readFloat(const Value& d, const char* key, float& out) {
  if (d.hasKey(key)) out = d[key].asFloat();
}

void readColor(const Value& d, const std::string& prefix, Color4F& out) {
  readFloat(d, (prefix + "Red").c_str(), out.r);
  readFloat(d, (prefix + "Green").c_str(), out.g);
  readFloat(d, (prefix + "Blue").c_str(), out.b);
  readFloat(d, (prefix + "Alpha").c_str(), out.a);
}

}  // namespace

bool ParticleConfig::read(const Value& d, const std::string& name) {
  if (!d.isMap()) {
    Log::diagnosticf("ParticleSystem", "%s is not a particle description", name.c_str());
    return false;
  }
  if (d.hasKey("maxParticles")) maxParticles = std::max(0, d["maxParticles"].asInt());
  readFloat(d, "duration", duration);
  readFloat(d, "particleLifespan", life);
  readFloat(d, "particleLifespanVariance", lifeVariance);
  if (d.hasKey("emissionRate"))
    emissionRate = d["emissionRate"].asFloat();
  else if (life > 0)
    emissionRate = static_cast<float>(maxParticles) / life;
  readFloat(d, "angle", angle);
  readFloat(d, "angleVariance", angleVariance);
  readFloat(d, "speed", speed);
  readFloat(d, "speedVariance", speedVariance);
  readFloat(d, "gravityx", gravity.x);
  readFloat(d, "gravityy", gravity.y);
  readFloat(d, "radialAcceleration", radialAccel);
  readFloat(d, "radialAccelVariance", radialAccelVariance);
  readFloat(d, "tangentialAcceleration", tangentialAccel);
  readFloat(d, "tangentialAccelVariance", tangentialAccelVariance);
  readFloat(d, "sourcePositionVariancex", positionVariance.x);
  readFloat(d, "sourcePositionVariancey", positionVariance.y);
  readFloat(d, "startParticleSize", startSize);
  readFloat(d, "startParticleSizeVariance", startSizeVariance);
  readFloat(d, "finishParticleSize", endSize);
  readFloat(d, "finishParticleSizeVariance", endSizeVariance);
  readFloat(d, "rotationStart", startSpin);
  readFloat(d, "rotationStartVariance", startSpinVariance);
  readFloat(d, "rotationEnd", endSpin);
  readFloat(d, "rotationEndVariance", endSpinVariance);
  readColor(d, "startColor", startColor);
  readColor(d, "startColorVariance", startColorVariance);
  readColor(d, "finishColor", endColor);
  readColor(d, "finishColorVariance", endColorVariance);
  if (d.hasKey("blendFuncSource")) blend.src = static_cast<unsigned>(d["blendFuncSource"].asInt());
  if (d.hasKey("blendFuncDestination"))
    blend.dst = static_cast<unsigned>(d["blendFuncDestination"].asInt());
  textureFileName = d["textureFileName"].asString();
  if (d["emitterType"].asInt() != 0)
    Log::diagnosticf("ParticleSystem", "%s uses the radial emitter mode, read as gravity mode",
                     name.c_str());
  return true;
}

}  // namespace engine
