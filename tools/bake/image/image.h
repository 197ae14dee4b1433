// An 8-bit RGBA picture with straight (not premultiplied) alpha, rows top to bottom, no padding
// between rows. The one picture type of the baker and the clay renderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bake {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4

  Image() = default;
  Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}

  uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  bool operator==(const Image& other) const = default;
};

// The picture laid over an opaque background colour (sRGB bytes), for formats without alpha.
Image flattenOnto(const Image& image, uint8_t red, uint8_t green, uint8_t blue);

// `top` laid over `bottom` at (x, y), both straight alpha; parts outside `bottom` are dropped.
void compositeOver(Image& bottom, const Image& top, int x, int y);

}  // namespace bake
