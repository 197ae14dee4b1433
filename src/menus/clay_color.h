// ClayColor: one clay ball of the colours scene — a grey ball drawn through the three-colour
// gradient program in the colour the child has to prepare — and its mixing formula: an equals
// sign and the basic clays ("ball_1Y.png" yellow, "ball_2R.png" red, "ball_3C.png" cyan,
// "ball_4B.png" blue, "ball_5W.png" white) joined by plus signs, each ball's scale its share.
// Key -1 has no formula; a key without a row gives an empty one.
// Builds on the engine's sprites, layers and program states, and Parameters' scales.
#pragma once

#include <string>
#include <vector>

#include "engine/core/layer.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/sprite.h"

class ClayColor {
 public:
  static constexpr const char* PROGRAM_KEY = "ShaderTripleLinearGradient";

  struct Share {
    const char* frame;
    float scale;
  };
  // The basic clays of a key's formula, in order; empty for keys without one.
  static std::vector<Share> formulaFor(int key);

  // A frame that is not in the sprite-frame cache gives an empty ball.
  ClayColor(const std::string& src, const engine::Vec2& position, int key,
            const std::string& colorS, const std::string& colorM, const std::string& colorE,
            float anchorY, float scale);

  // A new layer holding the formula, at layoutScale; the caller gets one reference it must give
  // up (here: by adding the layer to the scene and releasing it).
  engine::Layer* getFormulaLayer() const;
  static engine::Sprite* getPlus();
  static engine::Sprite* getRavno();

  engine::RefPtr<engine::Sprite> sprite;
  engine::Vec2 position{0, 0};
  int key = 0;
};

// The decimal form of an int.
std::string itoa(int value);
