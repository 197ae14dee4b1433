// A particle emitter node in gravity mode, set up from a particle description (see
// particle_config.h for the keys) or a ParticleConfig, drawing every particle as a textured,
// tinted and spun quad. Particles live in the emitter's own space, so moving the node moves
// the whole burst.
//
// Life cycle: a running system emits from onEnter on; with a duration (>= 0) it stops emitting
// when the duration is over and the particles already out live to the end of their life.
// stopSystem() stops emitting at once; resetSystem() clears the particles and starts a fresh
// burst. With auto-remove on, the node removes itself once it is stopped and empty.
//
// Each system has its own seedable random source; without setRandomSeed each new system takes
// the next seed of a fixed sequence, so runs repeat exactly while systems still differ.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/particle_config.h"
#include "engine/nodes/particle_random.h"
#include "engine/render/render_command.h"
#include "engine/render/texture2d.h"

namespace engine {

class ParticleSystem : public Node {
 public:
  struct Particle {
    Vec2 position{0, 0};
    Vec2 velocity{0, 0};
    float radialAccel = 0;
    float tangentialAccel = 0;
    Color4F color;
    Color4F deltaColor;
    float size = 0;
    float deltaSize = 0;
    float rotation = 0;
    float deltaRotation = 0;
    float timeToLive = 0;
  };

  // Null, with one diagnostic line, when the description cannot be read. The texture named in
  // it is looked up next to the description first, then through the search paths.
  static ParticleSystem* create(const std::string& plistFile);
  static ParticleSystem* createWithConfig(const ParticleConfig& config);

  const ParticleConfig& getConfig() const { return config; }
  void setConfig(const ParticleConfig& c);

  void setTexture(Texture2D* t) { texture = t; }
  Texture2D* getTexture() const { return texture.get(); }
  void setBlendFunc(const BlendFunc& b) { config.blend = b; }
  const BlendFunc& getBlendFunc() const { return config.blend; }

  void setDuration(float seconds) { config.duration = seconds; }
  float getDuration() const { return config.duration; }
  void setEmissionRate(float perSecond) { config.emissionRate = perSecond; }
  float getEmissionRate() const { return config.emissionRate; }
  void setAutoRemoveOnFinish(bool remove) { autoRemoveOnFinish = remove; }
  bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish; }
  void setRandomSeed(uint32_t seed) { random.seed(seed); }

  void stopSystem();
  void resetSystem();
  // Emitting (stopped systems may still show particles).
  bool isActive() const { return active; }
  size_t getParticleCount() const { return particles.size(); }
  const std::vector<Particle>& getParticles() const { return particles; }

  void onEnter() override;
  void onExit() override;
  void update(float dt) override;
  void draw(Renderer& renderer, const Mat4& transform) override;

 protected:
  ParticleSystem();

 private:
  bool initWithFile(const std::string& plistFile);
  void emitParticle();
  void buildQuads();

  ParticleConfig config;
  RefPtr<Texture2D> texture;
  ParticleRandom random;
  std::vector<Particle> particles;
  std::vector<V3F_C4B_T2F_Quad> quads;
  bool active = true;
  bool autoRemoveOnFinish = false;
  float elapsed = 0;
  float emitCounter = 0;
};

}  // namespace engine
