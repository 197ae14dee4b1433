/*
 * Converts picture files to plain RGB buffers and back, averages pictures down and measures how
 * far two differ. load and save go through engine::Image, while shrink and compare work directly
 * on Picture's bytes, three per pixel, row after row. A shot must be shrunk by the same factor as
 * its golden before compare, since differing sizes end the comparison without counting a pixel.
 */
#include "golden_image.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/render/image.h"

namespace golden {

bool load(const std::string& path, Picture& picture, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot be read";
    return false;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  engine::Image image;
  if (!image.initWithImageData(bytes, path)) {
    if (error) *error = "is no picture";
    return false;
  }
  // The shots and goldens are opaque: only the colour channels count.
  const std::vector<uint8_t> rgba = image.toRGBA();
  // The picture is first written here, after decoding succeeded, so a failed load leaves the
  // caller's picture as it was.
  picture.width = image.getWidth();
  picture.height = image.getHeight();
  picture.rgb.resize(rgba.size() / 4 * 3);
  for (size_t i = 0, n = rgba.size() / 4; i < n; ++i)
    for (int c = 0; c < 3; ++c)
      picture.rgb[i * 3 + c] = rgba[i * 4 + c];
  return true;
}

bool save(const Picture& picture, const std::string& path) {
  engine::Image image;
  return image.initWithRawData(picture.rgb, picture.width, picture.height,
                               engine::PixelFormat::RGB888, false) &&
         image.saveToFile(path, false);
}

Picture shrink(const Picture& picture, int factor) {
  Picture small;
  // A factor below 1 gives an empty picture and keeps the divisions below from dividing by zero.
  if (factor < 1) return small;
  small.width = picture.width / factor;
  small.height = picture.height / factor;
  small.rgb.resize(static_cast<size_t>(small.width) * small.height * 3);
  const int area = factor * factor;
  for (int y = 0; y < small.height; ++y)
    for (int x = 0; x < small.width; ++x)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < factor; ++dy)
          for (int dx = 0; dx < factor; ++dx)
            sum += picture.rgb[(static_cast<size_t>(y * factor + dy) * picture.width +
                                (x * factor + dx)) *
                                   3 +
                               c];
        // Adding half the area turns truncation into rounding to nearest: with factor 2, a sum of
        // 6 gives (6 + 2) / 4 = 2.
        small.rgb[(static_cast<size_t>(y) * small.width + x) * 3 + c] =
            static_cast<uint8_t>((sum + area / 2) / area);
      }
  return small;
}

Comparison compare(const Picture& actual, const Picture& expected, const Thresholds& thresholds) {
  Comparison result;
  result.sameSize = actual.width == expected.width && actual.height == expected.height &&
                    actual.rgb.size() == expected.rgb.size();
  // Two empty pictures do not match either; going on would divide zero by zero for the share.
  if (!result.sameSize || actual.rgb.empty()) return result;
  // The diff starts as a copy and is recoloured in place, so the grey must be computed before its
  // pixel is overwritten.
  result.diff = actual;
  const size_t pixels = actual.rgb.size() / 3;
  for (size_t i = 0; i < pixels; ++i) {
    int worst = 0;
    for (int c = 0; c < 3; ++c)
      worst = std::max(worst, std::abs(int(actual.rgb[i * 3 + c]) - int(expected.rgb[i * 3 + c])));
    result.largest = std::max(result.largest, worst);
    uint8_t* out = &result.diff.rgb[i * 3];
    // The worst channel decides, so a pixel counts once however many of its channels are off.
    if (worst > thresholds.channelTolerance) {
      ++result.differing;
      out[0] = 255;
      out[1] = 0;
      out[2] = 0;
    } else {
      // A faded grey of the picture keeps the red readable and the screen recognisable.
      const int grey = (out[0] * 30 + out[1] * 59 + out[2] * 11) / 100;
      // The grey runs from 160 for black to 255 for white, with equal channels, so an unchanged
      // red pixel cannot pass for a marked one.
      out[0] = out[1] = out[2] = static_cast<uint8_t>(160 + grey * 95 / 255);
    }
  }
  result.share = double(result.differing) / double(pixels);
  result.matches = result.share <= thresholds.allowedShare;
  return result;
}

}  // namespace golden
