// Hands: the animated 3D hands that demonstrate a lesson step. The clay piece being shaped is a
// child of the hands' "Part" node; when the hands turn, setRotation moves and counter-turns every
// held piece so it keeps its place and orientation on screen, as if it lay still on the table.
//
// Models: "Shared/GUI/Hands/hands_<model>.c3b", and the text form ".c3t" for "EMPTY". Plain
// hands (create()) have no model but play the clip of "Shared/GUI/hands_H1.c3b" and carry an
// empty "Part" node.
#pragma once

#include <string>

#include "engine/actions/action.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/sprite3d.h"

class Hands : public engine::Sprite3D {
 public:
  // Plain hands without a model; invisible until their step shows them.
  static Hands* create();
  // Hands loaded from a model file; null when it cannot be loaded.
  static Hands* create(const std::string& path);
  // The hands of a step: "MODEL" plays the model's clip with its sound; "MODEL/45" also turns to
  // 45 degrees from 1.5 s to 3 s. Invisible until their step shows them; null when the model
  // cannot be loaded.
  static Hands* createAndRun(const std::string& name);

  // Turns the hands and puts every held piece back at its place, counter-rotated.
  void setRotation(float degrees) override;
  // Where a held piece sits in the "Part" node of hands turned by `radians`: the point opposite
  // the hands' offset (design units), counter-rotated, divided by the hands' 0.66666 scale.
  // Callers convert degrees with their own constant (0.0174533 or 0.017453292).
  static engine::Vec2 heldPiecePosition(float radians, float offsetX, float offsetY, bool mirror);
  // The held piece's own rotation that cancels a turn of the hands by `degrees`.
  static float heldPieceRotation(float degrees, bool mirror) { return mirror ? degrees : -degrees; }
  // The model node (and the child of the same name) that carries the held pieces.
  static constexpr const char* PART_NODE_NAME = "Part";

  // The node that carries the held pieces; null for a model without one.
  engine::Node* getPartNode() const { return getChildByName(PART_NODE_NAME); }

  bool mirror = false;
  float offsetX = 0;  // design units, before layoutScale
  float offsetY = 0;
  // What the hands do while their record plays; the creating step runs it on them.
  engine::RefPtr<engine::FiniteTimeAction> action;
  std::string modelPath;

 protected:
  Hands() = default;

 private:
  // The whole clip of a model file at speed 2; a call that does nothing when there is none.
  static engine::FiniteTimeAction* clipOf(const std::string& file);
  // The model's sound, only at normal speed.
  static engine::FiniteTimeAction* soundOf(const std::string& model);
};
