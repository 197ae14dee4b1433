// Part: a sprite that remembers the name of the sprite frame it was made from.
#pragma once

#include <string>

#include "engine/nodes/sprite.h"

class Part : public engine::Sprite {
 public:
  // Null when the frame is not in the sprite-frame cache.
  static Part* createWithSpriteFrameName(const std::string& name);

  // "" until the sprite is made from a frame.
  std::string frameName;

 protected:
  Part() = default;
};
