/*
 * Builds a clay ball coloured by a three-colour gradient and, on request, a row of sprites that
 * spells out how to mix that colour. The constructor only makes and styles the ball: the position
 * is stored, not applied to the sprite. The key is stored too, and getFormulaLayer later looks it
 * up in the fixed table of formulaFor. Missing frames become empty sprites throughout, so the
 * layout code never has to handle null.
 */
#include "menus/clay_color.h"

#include "app/parameters.h"
#include "engine/core/log.h"
#include "engine/render/gl_program_state.h"
#include "menus/set_list.h"

namespace {

// Scales bytes to the 0 to 1 range the shader uniforms take, so 51 becomes 0.2; alpha is always 1.
engine::Vec4 channels(const std::string& hex) {
  const SetList::Rgb rgb = SetList::readColor(hex);
  return {rgb.r / 255.0f, rgb.g / 255.0f, rgb.b / 255.0f, 1.0f};
}

engine::Sprite* frameSprite(const char* frame) {
  if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame)) return sprite;
  return engine::Sprite::create();
}

constexpr const char* k1Y = "ball_1Y.png";
constexpr const char* k2R = "ball_2R.png";
constexpr const char* k3C = "ball_3C.png";
constexpr const char* k4B = "ball_4B.png";
constexpr const char* k5W = "ball_5W.png";

}  // namespace

std::string itoa(int value) {
  return std::to_string(value);
}

// The numbers are sprite scales, not fractions of a whole: key 1 adds up to 1.55. Each row lists
// its clays from the largest scale down, with equal ones side by side. Keys 3, 6, 12, 16 and 18
// have no row and fall to the default, as does −1.
std::vector<ClayColor::Share> ClayColor::formulaFor(int key) {
  switch (key) {
    case 1:
      return {{k5W, 0.95f}, {k2R, 0.6f}};
    case 2:
      return {{k2R, 0.95f}, {k5W, 0.74f}};
    case 4:
      return {{k1Y, 0.95f}, {k2R, 0.49f}};
    case 5:
      return {{k1Y, 0.95f}, {k2R, 0.49f}, {k4B, 0.3f}};
    case 7:
      return {{k1Y, 0.95f}, {k5W, 0.66f}, {k3C, 0.15f}};
    case 8:
      return {{k1Y, 0.95f}, {k3C, 0.55f}};
    case 9:
      return {{k1Y, 0.86f}, {k3C, 0.86f}};
    case 10:
      return {{k1Y, 0.78f}, {k3C, 0.78f}, {k4B, 0.57f}};
    case 11:
      return {{k3C, 0.95f}, {k1Y, 0.56f}};
    case 13:
      return {{k3C, 0.95f}, {k2R, 0.44f}};
    case 14:
      return {{k2R, 0.95f}, {k3C, 0.78f}};
    case 15:
      return {{k1Y, 0.95f}, {k2R, 0.56f}, {k4B, 0.56f}};
    case 17:
      return {{k5W, 0.95f}, {k4B, 0.57f}};
    case 19:
      return {{k1Y, 0.95f}, {k5W, 0.77f}, {k2R, 0.56f}};
    case 20:
      return {{k5W, 0.95f}, {k2R, 0.8f}, {k3C, 0.65f}};
    case 21:
      return {{k5W, 0.95f}, {k3C, 0.73f}};
    case 22:
      return {{k5W, 0.95f}, {k2R, 0.38f}};
    case 23:
      return {{k5W, 0.95f}, {k2R, 0.32f}};
    default:
      return {};
  }
}

ClayColor::ClayColor(const std::string& src, const engine::Vec2& at, int colorKey,
                     const std::string& colorS, const std::string& colorM,
                     const std::string& colorE, float anchorY, float scale)
    : position(at), key(colorKey) {
  engine::Sprite* ball = engine::Sprite::createWithSpriteFrameName(src);
  if (!ball) {
    engine::Log::diagnosticf("Start.xml",
                             "clay frame \"%s\" is not in the character's atlases; shown empty",
                             src.c_str());
    ball = engine::Sprite::create();
  }
  ball->setScale(scale * Parameters::getInstance()->textureScale);
  ball->setAnchorPoint({0.5f, anchorY});
  // Without the program the ball keeps its plain look and is still usable; only the gradient is
  // lost.
  if (engine::GLProgramState* state =
          engine::GLProgramState::getOrCreateWithGLProgramName(PROGRAM_KEY)) {
    state->setUniformVec4("startColor", channels(colorS));
    state->setUniformVec4("intermediateColor", channels(colorM));
    state->setUniformVec4("endColor", channels(colorE));
    state->setUniformFloat("colorWeight", 0.5f);
    ball->setGLProgramState(state);
  }
  ball->setBlendFunc(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
  sprite = ball;
}

engine::Sprite* ClayColor::getPlus() {
  engine::Sprite* plus = frameSprite("plus.png");
  plus->setAnchorPoint({0, 0.5f});
  return plus;
}

engine::Sprite* ClayColor::getRavno() {
  engine::Sprite* equals = frameSprite("ravno.png");
  equals->setAnchorPoint({0, 0.5f});
  return equals;
}

// Lays the row out from left to right. Each sprite is anchored at the middle of its left edge, so
// it starts exactly where the bounding box of the one before it ends. If the equals sign is 40
// wide and the first ball 100 wide at scale 0.95, the ball sits at x 40 and the next plus at 135.
engine::Layer* ClayColor::getFormulaLayer() const {
  engine::Layer* layer = engine::Layer::create();
  const std::vector<Share> shares = formulaFor(key);
  // A key without a row shows nothing at all, not even the equals sign.
  engine::Sprite* previous = shares.empty() ? nullptr : getRavno();
  if (previous) {
    previous->setPosition(0, 0);
    layer->addChild(previous);
  }
  // The first ball follows the equals sign directly; a plus goes only between two balls.
  bool first = true;
  for (const Share& share : shares) {
    if (!first) {
      engine::Sprite* plus = getPlus();
      plus->setPosition(previous->getBoundingBox().getMaxX(), 0);
      layer->addChild(plus);
      previous = plus;
    }
    first = false;
    engine::Sprite* ball = frameSprite(share.frame);
    ball->setAnchorPoint({0, 0.5f});
    // The scale has to be set before the next sprite is placed, because the bounding box includes
    // it.
    ball->setScale(share.scale);
    ball->setPosition(previous->getBoundingBox().getMaxX(), 0);
    layer->addChild(ball);
    previous = ball;
  }
  // Scaling the whole layer at the end keeps the positions above in unscaled units, gaps and balls
  // alike.
  layer->setScale(Parameters::getInstance()->layoutScale);
  layer->setAnchorPoint({0, 0});
  layer->setIgnoreAnchorPointForPosition(false);
  layer->retain();
  return layer;
}
