/*
 * Blends straight-alpha pictures, either onto a plain colour or onto another picture in place.
 */
#include "tools/bake/image/image.h"

#include <algorithm>

namespace bake {

Image flattenOnto(const Image& image, uint8_t red, uint8_t green, uint8_t blue) {
  Image out(image.width, image.height);
  const uint8_t background[3] = {red, green, blue};
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    int a = image.rgba[i + 3];
    // Adding 127 rounds to the nearest value: 10 at alpha 100 over 255 gives 40525 / 255 = 158.9,
    // stored as 159.
    for (int c = 0; c < 3; ++c)
      out.rgba[i + c] =
          static_cast<uint8_t>((image.rgba[i + c] * a + background[c] * (255 - a) + 127) / 255);
    out.rgba[i + 3] = 255;
  }
  return out;
}

void compositeOver(Image& bottom, const Image& top, int x, int y) {
  for (int ty = 0; ty < top.height; ++ty) {
    int by = y + ty;
    if (by < 0 || by >= bottom.height) continue;
    for (int tx = 0; tx < top.width; ++tx) {
      int bx = x + tx;
      if (bx < 0 || bx >= bottom.width) continue;
      const uint8_t* s = top.at(tx, ty);
      uint8_t* d = bottom.at(bx, by);
      float sa = s[3] / 255.0f, da = d[3] / 255.0f;
      // The result's own alpha. Colours are weighted by their alpha and then divided by this one,
      // to stay straight; where both pixels are fully transparent the colour becomes 0 rather than
      // a division by zero.
      float oa = sa + da * (1.0f - sa);
      for (int c = 0; c < 3; ++c) {
        float v = oa > 0.0f ? (s[c] * sa + d[c] * da * (1.0f - sa)) / oa : 0.0f;
        d[c] = static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
      }
      d[3] = static_cast<uint8_t>(std::clamp(oa * 255.0f + 0.5f, 0.0f, 255.0f));
    }
  }
}

}  // namespace bake
