// PhotoDecoder: turns the camera's encoded bytes into an image for the photo card, within
// limits that keep memory bounded whatever the bytes claim. Before any pixel is decoded it
// refuses:
//   - no bytes, or more than kMaxBytes (40 MiB) of them;
//   - a format other than PNG or JPEG, or a header that cannot be read;
//   - a declared size above kMaxPixels (24 megapixels, e.g. 6000 x 4000) or a side longer
//     than kMaxSide (8192): the card is exported at the photo's own resolution, and an export
//     of 1.35 times the photo's width squared must still fit in a texture and in memory.
// A truncated or corrupt picture that passes these checks is then refused by the decoder.
// Every refusal is one line naming the reason, and no image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {
class Image;
}

class PhotoDecoder {
 public:
  static constexpr size_t kMaxBytes = size_t(40) << 20;
  static constexpr uint64_t kMaxPixels = 24'000'000;
  static constexpr int kMaxSide = 8192;

  // The decoded image (autoreleased), or null after one diagnostic line.
  static engine::Image* decode(const unsigned char* bytes, size_t count);
  // Why the bytes would be refused before decoding; "" when they may be decoded.
  static std::string refusal(const unsigned char* bytes, size_t count);
};
