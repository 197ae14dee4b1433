// Feeds arbitrary bytes to the image decoder as a file or a camera picture held in memory; the
// format is found from the bytes, so one target reaches PNG, JPEG, PKM, PVR and PVR.CCZ. No GL
// context is made: decoding is CPU work. Besides the sanitizers it checks what the texture
// upload relies on: a decoded image has a positive size and exactly the bytes its size and
// format call for, pixels the decoder premultiplied never have a colour above their alpha, the RGBA
// view has four bytes a pixel, and a failed decode leaves nothing behind. Run it with
// -close_fd_mask=2: every refused input prints its diagnostic line on stderr.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/render/image.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// The RGBA view of a huge picture costs a gigabyte and shows nothing the small ones do not.
constexpr size_t kMaxPixelsToConvert = size_t(2048) * 2048;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Image decoded;
  engine::Image* image = &decoded;
  if (!image->initWithImageData(data, size, "fuzz")) {
    check(image->getData().empty() && image->getWidth() == 0 && image->getHeight() == 0);
    return 0;
  }
  const int width = image->getWidth();
  const int height = image->getHeight();
  check(width > 0 && height > 0);
  const engine::PixelFormat format = image->getPixelFormat();
  const size_t pixels = size_t(width) * size_t(height);
  if (format == engine::PixelFormat::ETC1) {
    check(width % 4 == 0 && height % 4 == 0);
    check(image->getData().size() == pixels / 16 * 8);
  } else {
    check(image->getData().size() == pixels * engine::bytesPerPixel(format));
  }
  // PNG pixels are premultiplied here; a PVR file only says whether its own are.
  const bool png = size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0;
  if (png && image->hasPremultipliedAlpha() && format == engine::PixelFormat::RGBA8888) {
    const auto& rgba = image->getData();
    for (size_t i = 0; i < rgba.size(); i += 4)
      check(rgba[i] <= rgba[i + 3] && rgba[i + 1] <= rgba[i + 3] && rgba[i + 2] <= rgba[i + 3]);
  }
  if (pixels <= kMaxPixelsToConvert) check(image->toRGBA().size() == pixels * 4);
  return 0;
}
