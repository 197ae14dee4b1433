// A named rectangle of a texture: one picture of an atlas, possibly trimmed (offset and
// original size) and stored rotated by 90 degrees in the texture.
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/ref_ptr.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
 public:
  static SpriteFrame* create(Texture2D* texture, const Rect& rect);
  static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                             const Size& originalSize);
  ~SpriteFrame() override;

  Texture2D* getTexture() const { return texture; }
  // The picture's rectangle in the texture, in pixels, as it would be unrotated.
  const Rect& getRect() const { return rect; }
  bool isRotated() const { return rotated; }
  // Centre of the trimmed rectangle relative to the centre of the untrimmed picture.
  const Vec2& getOffset() const { return offset; }
  const Size& getOriginalSize() const { return originalSize; }

 private:
  SpriteFrame() = default;
  Texture2D* texture = nullptr;  // retained
  Rect rect;
  bool rotated = false;
  Vec2 offset{0, 0};
  Size originalSize;
};

}  // namespace engine
