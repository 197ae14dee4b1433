// A texture: pixel size and, once uploaded, the GPU object.
#pragma once

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class Texture2D : public Ref {
 public:
  static Texture2D* create(int pixelsWide, int pixelsHigh);
  int getPixelsWide() const { return width; }
  int getPixelsHigh() const { return height; }
  Size getContentSize() const {
    return Size(static_cast<float>(width), static_cast<float>(height));
  }

 protected:
  Texture2D() = default;

 private:
  int width = 0;
  int height = 0;
};

}  // namespace engine
