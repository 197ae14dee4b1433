/*
 * Builds the hands for a step and keeps the pieces they hold steady while they turn. createAndRun
 * splits the step's name into a model and an optional angle, loads the model and combines clip,
 * sound and turn into one action. That action is only stored here; the creating step shows the
 * hands and runs it. Each setRotation then recomputes the held pieces from the angle, the offsets
 * and the mirror flag, so those fields must be set before the hands turn.
 */
#include "modelling/hands.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/parameters.h"
#include "audio/audio_constructor.h"
#include "engine/actions/actions.h"
#include "engine/actions/animation3d.h"
#include "engine/nodes/sprite.h"

using engine::FiniteTimeAction;

namespace {

const char* const kPlainClip = "Shared/GUI/hands_H1.c3b";

std::string modelFile(const std::string& model, const char* extension) {
  return "Shared/GUI/Hands/hands_" + model + extension;
}

// Gives at least one piece, even for empty text, so pieces[0] exists for the caller. "A/45" gives
// "A" and "45".
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
    pieces.push_back(text.substr(start, end - start));
  pieces.push_back(text.substr(start));
  return pieces;
}

}  // namespace

Hands* Hands::create() {
  auto* hands = new Hands();
  hands->action = clipOf(kPlainClip);
  engine::Sprite* part = engine::Sprite::create();
  hands->addChild(part, 1, PART_NODE_NAME);
  hands->setScale(Parameters::getInstance()->layoutScale / 1.5f);
  hands->setVisible(false);
  hands->autorelease();
  return hands;
}

Hands* Hands::create(const std::string& path) {
  auto* hands = new Hands();
  return engine::autoreleaseIf(hands, hands->initWithFile(path, PART_NODE_NAME));
}

Hands* Hands::createAndRun(const std::string& name) {
  const std::vector<std::string> pieces = split(name, '/');
  const std::string& model = pieces[0];
  const bool turns = pieces.size() >= 2;
  // Only a bare "EMPTY" uses the text form; "EMPTY/45" loads the .c3b file.
  const std::string path = modelFile(model, !turns && model == "EMPTY" ? ".c3t" : ".c3b");

  Hands* hands = create(path);
  if (!hands) return nullptr;
  hands->modelPath = path;
  hands->setScale(Parameters::getInstance()->layoutScale * 0.66666f);
  if (turns) {
    // Text that is not a number gives 0 degrees.
    const float angle = std::strtof(pieces[1].c_str(), nullptr);
    FiniteTimeAction* turn = engine::Sequence::create(
        engine::DelayTime::create(1.5f),
        engine::EaseInOut::create(engine::RotateTo::create(1.5f, angle), 3));
    hands->action = engine::Spawn::create(turn, clipOf(path), soundOf(model));
  } else {
    hands->action = engine::Spawn::create(clipOf(path), soundOf(model));
  }
  hands->setVisible(false);
  return hands;
}

FiniteTimeAction* Hands::clipOf(const std::string& file) {
  engine::Animation3D* clip = engine::Animation3D::create(file);
  // Callers put the result straight into a Spawn, so a missing clip becomes an empty call and not
  // a null.
  if (!clip) return engine::CallFunc::create(nullptr);
  engine::Animate3D* animate = engine::Animate3D::create(clip);
  animate->setSpeed(2);
  return animate;
}

FiniteTimeAction* Hands::soundOf(const std::string& model) {
  // The boost is read when the hands are created; a later change neither adds nor removes this
  // sound.
  if (Parameters::getInstance()->boost != 1.0f) return engine::CallFunc::create(nullptr);
  return AudioConstructor::effect(model, "HANDS");
}

void Hands::setRotation(float r) {
  Sprite3D::setRotation(r);
  engine::Node* part = getPartNode();
  if (!part) return;
  // Retained while handled: a piece's own setters may not pull it away under us.
  const std::vector<engine::RefPtr<engine::Node>> pieces(part->getChildren().begin(),
                                                         part->getChildren().end());
  const engine::Vec2 place = heldPiecePosition(r * 0.0174533f, offsetX, offsetY, mirror);
  for (const auto& piece : pieces) {
    piece->setRotation(heldPieceRotation(r, mirror));
    piece->setPosition(place);
  }
}

// For offsets (10, 20) without mirroring, 0 degrees gives about (−15, −30) and 90 degrees about
// (30, −15). Mirroring flips the sign of x only.
engine::Vec2 Hands::heldPiecePosition(float radians, float offsetX, float offsetY, bool mirror) {
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  const float m = mirror ? -1.0f : 1.0f;
  return {m * (-offsetX * c + offsetY * s) / 0.66666f, (-offsetY * c - offsetX * s) / 0.66666f};
}
