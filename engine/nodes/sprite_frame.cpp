/*
 * Builds sprite frames that hold one reference to their texture, when there is one, from creation
 * to destruction, and hands them out autoreleased, so a caller that keeps one must retain it.
 */
#include "engine/nodes/sprite_frame.h"

#include "engine/render/texture2d.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
  // Neither trimmed nor turned: zero offset, and the original size equals the rectangle's.
  return create(texture, rect, false, {0, 0}, rect.size);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize) {
  auto* frame = new SpriteFrame();
  frame->texture = texture;
  if (texture) texture->retain();
  frame->rect = rect;
  frame->rotated = rotated;
  frame->offset = offset;
  frame->originalSize = originalSize;
  return autoreleaseIf(frame, true);
}

SpriteFrame::~SpriteFrame() {
  if (texture) texture->release();
}

}  // namespace engine
