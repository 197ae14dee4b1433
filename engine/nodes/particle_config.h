// The settings of a particle emitter as read from a particle description (a property list).
//
// Keys read (all numbers; a missing key keeps the default below):
//   maxParticles, duration (seconds, -1 = forever), emissionRate (particles a second; when
//   absent: maxParticles / particleLifespan), particleLifespan(+Variance),
//   angle(+Variance) (degrees, 0 = +x, 90 = up), speed(+Variance), gravityx, gravityy,
//   radialAcceleration(+Variance), tangentialAcceleration(+Variance),
//   sourcePositionVariancex, sourcePositionVariancey,
//   startParticleSize(+Variance), finishParticleSize(+Variance) (-1 = keep the start size),
//   rotationStart(+Variance), rotationEnd(+Variance) (degrees, clockwise like nodes),
//   startColorRed/Green/Blue/Alpha, startColorVarianceRed/Green/Blue/Alpha,
//   finishColorRed/Green/Blue/Alpha, finishColorVarianceRed/Green/Blue/Alpha (0..1),
//   blendFuncSource, blendFuncDestination (GL blend factor numbers), textureFileName.
// Every "X(+Variance)" pair means a value drawn uniformly from X - V .. X + V per particle.
// Bounds: at most 10000 particles and 100000 a second, sizes 0..4096 points (finish -1..4096),
// every other number within ±1e6; a value beyond is clamped and a value that is not finite
// keeps the default, with one diagnostic line naming the keys.
// Left out: the radial emitter mode (emitterType 1; read as the gravity mode with a one-line
// diagnostic) and textures embedded in the file (textureImageData).
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/io/value.h"
#include "engine/render/render_command.h"

namespace engine {

struct ParticleConfig {
  int maxParticles = 100;
  float duration = -1;
  float emissionRate = 10;
  float life = 1, lifeVariance = 0;
  float angle = 90, angleVariance = 0;
  float speed = 0, speedVariance = 0;
  Vec2 gravity{0, 0};
  float radialAccel = 0, radialAccelVariance = 0;
  float tangentialAccel = 0, tangentialAccelVariance = 0;
  Vec2 positionVariance{0, 0};
  float startSize = 8, startSizeVariance = 0;
  float endSize = -1, endSizeVariance = 0;
  float startSpin = 0, startSpinVariance = 0;
  float endSpin = 0, endSpinVariance = 0;
  Color4F startColor{1, 1, 1, 1};
  Color4F startColorVariance{0, 0, 0, 0};
  Color4F endColor{1, 1, 1, 1};
  Color4F endColorVariance{0, 0, 0, 0};
  BlendFunc blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
  std::string textureFileName;

  // Fills the settings from a description's root dictionary (`name` labels diagnostics).
  // False, with one diagnostic line, when the value is not a dictionary.
  bool read(const Value& description, const std::string& name);
};

}  // namespace engine
