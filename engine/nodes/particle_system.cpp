/*
 * Simulates particles on the CPU and hands them to the renderer as one batch of quads. Each
 * update, scheduled between onEnter and onExit, first emits what the elapsed time allows and then
 * ages and moves the live particles, the new ones included. Drawing rebuilds the quads from the
 * current particles, so a change of tint or opacity shows at once. Emission takes its numbers from
 * the system's random source in a fixed order, so adding, removing or reordering a draw changes
 * what a given seed produces.
 */
#include "engine/nodes/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/renderer.h"
#include "engine/io/file_utils.h"
#include "engine/io/plist_reader.h"
#include "engine/render/texture_cache.h"

namespace engine {

namespace {

uint32_t nextDefaultSeed() {
  // Counts across all systems of the run. The product wraps at 32 bits, and as the factor is odd,
  // no seed repeats before the counter itself wraps.
  static uint32_t counter = 0;
  return 0x9E3779B9u * ++counter;
}

float clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

uint8_t toByte(float v) {
  // The cast truncates, so adding a half rounds to the nearest value: 0.5 gives 128, and 1 gives
  // 255 without overflowing.
  return static_cast<uint8_t>(clamp01(v) * 255.0f + 0.5f);
}

}  // namespace

ParticleSystem::ParticleSystem() : random(nextDefaultSeed()) {}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
  auto* system = new ParticleSystem();
  return autoreleaseIf(system, system->initWithFile(plistFile));
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config) {
  auto* system = new ParticleSystem();
  system->setConfig(config);
  return autoreleaseIf(system, true);
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
  const std::string path = FileUtils::getInstance().fullPathForFilename(plistFile);
  if (path.empty()) {
    Log::diagnosticf("ParticleSystem", "cannot find the description %s", plistFile.c_str());
    return false;
  }
  ParticleConfig c;
  // Returns before setConfig, so a failed read leaves the system's own settings untouched.
  if (!c.read(PlistReader::readFile(path), plistFile)) return false;
  setConfig(c);
  if (!c.textureFileName.empty()) {
    // For "a/b/fire.plist" this is "a/b/". Without a slash, npos + 1 wraps to 0 and the folder is
    // empty.
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    const std::string beside = folder + c.textureFileName;
    auto& files = FileUtils::getInstance();
    // The result does not decide whether loading succeeds; while the texture is null, draw emits
    // nothing.
    texture = TextureCache::getInstance().addImage(files.isFileExist(beside) ? beside
                                                                             : c.textureFileName);
  }
  return true;
}

void ParticleSystem::setConfig(const ParticleConfig& c) {
  config = c;
  // The maximum must not be negative, as it is cast to an unsigned size. Lowering it drops no live
  // particle; it only holds back emission until enough have died.
  particles.reserve(static_cast<size_t>(config.maxParticles));
}

void ParticleSystem::stopSystem() {
  active = false;
  elapsed = config.duration;
  emitCounter = 0;
}

void ParticleSystem::resetSystem() {
  active = true;
  elapsed = 0;
  emitCounter = 0;
  particles.clear();
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

void ParticleSystem::onExit() {
  unscheduleUpdate();
  Node::onExit();
}

void ParticleSystem::emitParticle() {
  const ParticleConfig& c = config;
  Particle p;
  p.timeToLive = std::max(0.0f, c.life + c.lifeVariance * random.minusOneToOne());
  p.position.x = c.positionVariance.x * random.minusOneToOne();
  p.position.y = c.positionVariance.y * random.minusOneToOne();

  auto vary = [&](float base, float variance) { return base + variance * random.minusOneToOne(); };
  // Braced initialisers are evaluated left to right, so the random draws come in the order r, g,
  // b, a on every compiler. Clamping both ends keeps the straight fade between them within 0..1.
  const Color4F start{clamp01(vary(c.startColor.r, c.startColorVariance.r)),
                      clamp01(vary(c.startColor.g, c.startColorVariance.g)),
                      clamp01(vary(c.startColor.b, c.startColorVariance.b)),
                      clamp01(vary(c.startColor.a, c.startColorVariance.a))};
  const Color4F end{clamp01(vary(c.endColor.r, c.endColorVariance.r)),
                    clamp01(vary(c.endColor.g, c.endColorVariance.g)),
                    clamp01(vary(c.endColor.b, c.endColorVariance.b)),
                    clamp01(vary(c.endColor.a, c.endColorVariance.a))};
  // A particle that lives 0 s never shows; avoid dividing by it.
  const float invLife = p.timeToLive > 0 ? 1.0f / p.timeToLive : 0.0f;
  p.color = start;
  // Changes are stored per second: from 0.2 to 1.0 over a life of 2 s is 0.4.
  p.deltaColor = {(end.r - start.r) * invLife, (end.g - start.g) * invLife,
                  (end.b - start.b) * invLife, (end.a - start.a) * invLife};

  const float startSize = std::max(0.0f, vary(c.startSize, c.startSizeVariance));
  // A negative end size takes no random number, so the draws after it shift compared with a
  // description that sets one.
  const float endSize =
      c.endSize < 0 ? startSize : std::max(0.0f, vary(c.endSize, c.endSizeVariance));
  p.size = startSize;
  p.deltaSize = (endSize - startSize) * invLife;

  const float startSpin = vary(c.startSpin, c.startSpinVariance);
  const float endSpin = vary(c.endSpin, c.endSpinVariance);
  p.rotation = startSpin;
  p.deltaRotation = (endSpin - startSpin) * invLife;

  const float angle = glm::radians(vary(c.angle, c.angleVariance));
  const float speed = vary(c.speed, c.speedVariance);
  p.velocity = Vec2(std::cos(angle), std::sin(angle)) * speed;
  p.radialAccel = vary(c.radialAccel, c.radialAccelVariance);
  p.tangentialAccel = vary(c.tangentialAccel, c.tangentialAccelVariance);
  particles.push_back(p);
}

void ParticleSystem::update(float dt) {
  if (active && config.emissionRate > 0) {
    const float interval = 1.0f / config.emissionRate;
    emitCounter += dt;
    // Time left over carries into the next update: at 10 a second and a step of 0.25 s, two
    // particles come out and 0.05 s stays. The capacity test comes first, so a full system leaves
    // the loop with its counter still high.
    while (particles.size() < static_cast<size_t>(config.maxParticles) && emitCounter > interval) {
      emitParticle();
      emitCounter -= interval;
    }
    // A full system does not save up particles to pour out later.
    if (emitCounter > interval) emitCounter = std::fmod(emitCounter, interval);
    elapsed += dt;
    // Tested after emitting, so even a duration of 0 gives one step of emission. A negative
    // duration never ends by itself.
    if (config.duration >= 0 && elapsed >= config.duration) stopSystem();
  }

  for (size_t i = 0; i < particles.size();) {
    Particle& p = particles[i];
    p.timeToLive -= dt;
    if (p.timeToLive <= 0) {
      // The last particle fills the gap and i stays put, so the moved one is still updated in this
      // pass. Removal takes constant time but does not keep the drawing order.
      p = particles.back();
      particles.pop_back();
      continue;
    }
    Vec2 radial{0, 0};
    // Normalizing a zero vector would give NaN, which would then stay in the velocity and
    // position. At the exact centre there is no outward direction, so neither the radial nor the
    // tangential acceleration acts.
    if (p.position != Vec2(0, 0)) radial = glm::normalize(p.position);
    // The outward direction turned a quarter counterclockwise: (1, 0) becomes (0, 1).
    const Vec2 tangential{-radial.y, radial.x};
    // Velocity changes before position, so the new speed already counts in this step: from rest, a
    // gravity of -100 over 0.1 s gives a speed of -10 and a move of -1.
    p.velocity += (config.gravity + radial * p.radialAccel + tangential * p.tangentialAccel) * dt;
    p.position += p.velocity * dt;
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
    ++i;
  }

  // Must stay last: removal may release this node, so no member may be touched after it.
  if (!active && particles.empty() && autoRemoveOnFinish) {
    unscheduleUpdate();
    removeFromParent();
  }
}

void ParticleSystem::buildQuads() {
  quads.clear();
  quads.reserve(particles.size());
  const bool premultiply = texture && texture->hasPremultipliedAlpha();
  const float opacity = getDisplayedOpacity() / 255.0f;
  const Color3B tint = getDisplayedColor();
  for (const Particle& p : particles) {
    const float a = clamp01(p.color.a) * opacity;
    // With premultiplied textures the colour is scaled by alpha as well: full red at alpha 0.5
    // becomes red 128, alpha 128, instead of red 255, alpha 128.
    const float k = premultiply ? a : 1.0f;
    const Color4B color{toByte(p.color.r * tint.r / 255.0f * k),
                        toByte(p.color.g * tint.g / 255.0f * k),
                        toByte(p.color.b * tint.b / 255.0f * k), toByte(a)};
    const float half = p.size * 0.5f;
    // Clockwise on screen, like node rotation.
    const float r = glm::radians(-p.rotation);
    // Cosine and sine already include half the size, so the corner signs of 1 and -1 give offsets
    // in points: size 8 without rotation puts the corners 4 from the centre on each axis.
    const float c = std::cos(r) * half, s = std::sin(r) * half;
    auto corner = [&](float x, float y) {
      return Vec3(p.position.x + x * c - y * s, p.position.y + x * s + y * c, 0.0f);
    };
    V3F_C4B_T2F_Quad q;
    // Texture v runs downwards, so the bottom corners take 1 and the top corners 0.
    q.bl = {corner(-1, -1), color, {0, 1}};
    q.br = {corner(1, -1), color, {1, 1}};
    q.tl = {corner(-1, 1), color, {0, 0}};
    q.tr = {corner(1, 1), color, {1, 0}};
    quads.push_back(q);
  }
}

void ParticleSystem::draw(Renderer& renderer, const Mat4& transform) {
  if (!texture || particles.empty()) return;
  buildQuads();
  QuadCommand command;
  command.globalZ = getGlobalZOrder();
  command.cameraMask = getCameraMask();
  command.texture = texture.get();
  command.blend = config.blend;
  // Premultiplied textures carry alpha in their colours already.
  if (texture->hasPremultipliedAlpha() && command.blend.src == BlendFunc::SRC_ALPHA)
    command.blend.src = BlendFunc::ONE;
  // The command points into the member vector, which keeps its contents until the next buildQuads;
  // a local vector would be gone when draw returns.
  command.quads = quads.data();
  command.quadCount = quads.size();
  command.transform = transform;
  renderer.addQuads(command);
}

}  // namespace engine
