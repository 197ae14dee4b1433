// A node that shows a sprite frame (or nothing: a sprite without an image keeps its content
// size and carries children). Mirroring is a negative scale.
#pragma once

#include <string>

#include "engine/core/node.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/sprite_frame.h"

namespace engine {

class Sprite : public Node {
 public:
  static Sprite* create();
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);

  virtual void setSpriteFrame(SpriteFrame* frame);
  SpriteFrame* getSpriteFrame() const { return spriteFrame.get(); }
  bool isFrameDisplayed(const SpriteFrame* frame) const { return spriteFrame.get() == frame; }

 protected:
  Sprite() = default;

 private:
  RefPtr<SpriteFrame> spriteFrame;
};

}  // namespace engine
