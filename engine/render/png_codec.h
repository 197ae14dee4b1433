// PNG through libpng: decoding bytes to 8-bit RGBA or RGB (palette, grey and 16-bit images are
// expanded) and encoding RGBA or RGB pixels. Private to engine/render.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::png {

bool isPng(const uint8_t* data, size_t size);

struct Decoded {
  std::vector<uint8_t> pixels;  // rows top first
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
};
// Reads only the header: the size the image declares. False with the reason in *error.
bool readSize(const uint8_t* data, size_t size, int& width, int& height, std::string* error);
// False with the reason in *error. With `premultiply` an image with alpha comes out
// premultiplied. A file laid out for fast reading (png_stored.h) is copied, not inflated.
bool decode(const uint8_t* data, size_t size, Decoded& out, std::string* error,
            bool premultiply = false);
// channels 3 or 4; false with the reason in *error.
bool encode(const uint8_t* pixels, int width, int height, int channels, std::vector<uint8_t>& out,
            std::string* error);

}  // namespace engine::png
