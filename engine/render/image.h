// Image: pixels decoded from a file or from bytes in memory, and PNG encoding of pixels.
//
// Reads PNG (libpng), JPEG (libjpeg-turbo), PKM (ETC1; kept compressed, see etc1.h), PVR
// version 3 with uncompressed RGBA8888, RGB888 or A8 pixels, and PVR.CCZ (see ccz.h). The
// format is found from the bytes, not from the file name. Decoded PNG pixels with alpha are
// premultiplied here (the renderer's default blending expects it); JPEG and RGB data are
// opaque. Rows are stored top row first.
//
// Bad bytes never crash: init returns false after one diagnostic line on stderr naming the
// source ("image: <name>: <reason>").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ref.h"

namespace engine {

enum class PixelFormat { RGBA8888, RGB888, A8, ETC1 };

// Bytes of one pixel of an uncompressed format; 0 for ETC1, which is stored in 4x4 blocks.
size_t bytesPerPixel(PixelFormat format);

class Image : public Ref {
 public:
  static Image* create() { return newAutoreleased<Image>(); }
  Image() = default;

  // `name` only labels diagnostics.
  bool initWithImageData(const uint8_t* data, size_t size, const std::string& name = "(memory)");
  bool initWithImageData(const std::vector<uint8_t>& bytes, const std::string& name = "(memory)") {
    return initWithImageData(bytes.data(), bytes.size(), name);
  }
  // The size a PNG or JPEG declares in its header, read without decoding the pixels, so that
  // a caller can refuse a picture too large for memory before decoding it. False (no
  // diagnostic; the reason in *error) for other formats or an unreadable header.
  static bool readSize(const uint8_t* data, size_t size, int& width, int& height,
                       std::string* error = nullptr);
  // Resolved through FileUtils' search paths.
  bool initWithImageFile(const std::string& path);
  // Takes pixels as they are (rows top first); the size must match the format.
  bool initWithRawData(std::vector<uint8_t> pixels, int width, int height, PixelFormat format,
                       bool premultiplied);

  int getWidth() const { return width; }
  int getHeight() const { return height; }
  PixelFormat getPixelFormat() const { return format; }
  bool hasPremultipliedAlpha() const { return premultiplied; }
  bool hasAlpha() const { return format == PixelFormat::RGBA8888 || format == PixelFormat::A8; }
  const std::vector<uint8_t>& getData() const { return pixels; }
  // Hands the pixels over, leaving the image without any.
  std::vector<uint8_t> takeData() { return std::move(pixels); }
  // The pixels as RGBA8888 whatever the format (ETC1 is decoded on the CPU).
  std::vector<uint8_t> toRGBA() const;

  // Writes a PNG (RGBA with alpha, or RGB without) atomically: temporary file, then rename.
  // Premultiplied pixels are written un-premultiplied. False with a diagnostic on failure.
  bool saveToFile(const std::string& fullPath, bool withAlpha = true) const;

 private:
  bool fail(const std::string& name, const std::string& reason);

  std::vector<uint8_t> pixels;
  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat::RGBA8888;
  bool premultiplied = false;
};

}  // namespace engine
