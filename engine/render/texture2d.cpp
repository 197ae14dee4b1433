#include "engine/render/texture2d.h"

namespace engine {

Texture2D* Texture2D::create(int pixelsWide, int pixelsHigh) {
  auto* texture = new Texture2D();
  texture->width = pixelsWide;
  texture->height = pixelsHigh;
  return autoreleaseIf(texture, true);
}

}  // namespace engine
