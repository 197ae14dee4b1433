// AlphaSprite: one loose clay component shown as a stack of Part layers, one per image it
// passes through in a step, and the cross-fade animation that turns the bottom layer into the
// top one. The AlphaSprite itself draws nothing; its layers are its children at local z order
// equal to their index, and `layers` only refers to them.
#pragma once

#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "lesson/intervals.h"
#include "lesson/part.h"

class AlphaSprite : public Part {
 public:
  // No layers: stands in for a component whose frames are missing, so indexes still hold.
  static AlphaSprite* create();
  // One layer; null when the frame is not loaded.
  static AlphaSprite* createWithSpriteFrameName(const std::string& name);
  // One layer per name, bottom first: the first opaque, the others transparent. Null when a
  // name is not loaded or there is none.
  static AlphaSprite* createWithSpriteFrameNames(const std::vector<std::string>& names);

  // Cross-fade a → a + 1 for each layer a below the top, timed by intervals[a]; each delay
  // counts from the end of the previous cross-fade. With withSound each cross-fade plays
  // "appear". Every fade targets its own layer, whatever node runs the result. Layers without
  // an interval are left as they are.
  engine::FiniteTimeAction* getAnimation(const std::vector<Intervals>& intervals,
                                         bool withSound) const;

  // The sprite and every layer.
  void setGlobalZOrder(float z) override;
  // The top layer's box in this sprite's own coordinates (its own scale and position are not
  // applied); an empty rectangle at the origin without layers.
  engine::Rect getBoundingBox() const override;

  std::vector<Part*> layers;

 protected:
  AlphaSprite() = default;

 private:
  bool addLayer(const std::string& name);
};
