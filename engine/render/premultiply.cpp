#include "engine/render/premultiply.h"

#include <cstring>

namespace engine {

// (t + (t >> 8)) >> 8 with t = c * a + 128 is round(c * a / 255) exactly for every c and a
// (tested over all of them) without a division. Sheets are mostly fully transparent or fully
// opaque pixels, which need no arithmetic: a 2048 x 2048 sheet is 4 million pixels at launch.
void premultiply(uint8_t* pixel, size_t pixelCount) {
  for (size_t i = 0; i < pixelCount; ++i, pixel += 4) {
    const unsigned a = pixel[3];
    if (a == 255) continue;
    if (a == 0) {
      std::memset(pixel, 0, 3);
      continue;
    }
    for (int c = 0; c < 3; ++c) {
      const unsigned t = pixel[c] * a + 128;
      pixel[c] = static_cast<uint8_t>((t + (t >> 8)) >> 8);
    }
  }
}

}  // namespace engine
