#include "engine/nodes/sprite.h"

namespace engine {

Sprite* Sprite::create() {
  return autoreleaseIf(new Sprite(), true);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  auto* sprite = new Sprite();
  sprite->setAnchorPoint({0.5f, 0.5f});
  sprite->setSpriteFrame(frame);
  return autoreleaseIf(sprite, frame != nullptr);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
  spriteFrame = frame;
  if (frame) setContentSize(frame->getOriginalSize());
}

}  // namespace engine
