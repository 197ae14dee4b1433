/*
 * Turns encoded files or raw pixels into one in-memory picture and writes it back as PNG. The
 * decoder is chosen by the data's content, not by the file name. A failed load goes through fail,
 * which empties the picture, so a previously loaded one does not survive it. toRGBA brings the
 * stored formats to four channels, and saveToFile builds on that.
 */
#include "engine/render/image.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/formats/ccz.h"
#include "engine/formats/etc1.h"
#include "engine/io/file_utils.h"
#include "engine/io/mapped_file.h"
#include "engine/render/jpeg_codec.h"
#include "engine/render/png_codec.h"
#include "engine/render/pvr_reader.h"

namespace engine {

size_t bytesPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::RGBA8888:
      return 4;
    case PixelFormat::RGB888:
      return 3;
    case PixelFormat::A8:
      return 1;
    case PixelFormat::ETC1:
      // ETC1 packs 4x4 pixels into 8 bytes, half a byte per pixel, so its size has to be computed
      // from blocks instead.
      return 0;
  }
  return 0;
}

// Returns false so that a caller can log, reset and leave in one statement. format and
// premultiplied keep their old values.
bool Image::fail(const std::string& name, const std::string& reason) {
  Log::diagnosticf("image", "%s: %s", name.c_str(), reason.c_str());
  pixels.clear();
  width = height = 0;
  return false;
}

bool Image::initWithImageData(const uint8_t* data, size_t size, const std::string& name) {
  if (!data || size == 0) return fail(name, "no data");
  std::string error;
  if (png::isPng(data, size)) {
    png::Decoded decoded;
    // Premultiplied as it is read: the pixels make only one trip through memory.
    if (!png::decode(data, size, decoded, &error, true)) return fail(name, "PNG: " + error);
    pixels = std::move(decoded.pixels);
    width = decoded.width;
    height = decoded.height;
    format = decoded.hasAlpha ? PixelFormat::RGBA8888 : PixelFormat::RGB888;
    premultiplied = decoded.hasAlpha;
    return true;
  }
  if (jpeg::isJpeg(data, size)) {
    if (!jpeg::decode(data, size, pixels, width, height, &error))
      return fail(name, "JPEG: " + error);
    format = PixelFormat::RGB888;
    premultiplied = false;
    return true;
  }
  if (etc1::isPkm(data, size)) {
    if (!etc1::readPkm(data, size, pixels, width, height, &error)) return fail(name, error);
    format = PixelFormat::ETC1;
    premultiplied = false;
    return true;
  }
  // Declared outside the block below because data points into it until readPvr is done.
  std::vector<uint8_t> unwrapped;
  // Only PVR is tested for after unwrapping, so a PNG inside a CCZ wrapper is refused.
  if (ccz::isCcz(data, size)) {
    if (!ccz::unwrap(data, size, unwrapped, &error)) return fail(name, error);
    data = unwrapped.data();
    size = unwrapped.size();
  }
  if (pvr::isPvr(data, size)) {
    pvr::Decoded decoded;
    if (!pvr::readPvr(data, size, decoded, &error)) return fail(name, error);
    pixels = std::move(decoded.pixels);
    width = decoded.width;
    height = decoded.height;
    format = decoded.format;
    premultiplied = decoded.premultiplied;
    return true;
  }
  return fail(name, "not a PNG, JPEG, PKM, PVR or PVR.CCZ image");
}

bool Image::readSize(const uint8_t* data, size_t size, int& w, int& h, std::string* error) {
  w = h = 0;
  std::string reason;
  bool ok = false;
  if (!data || size == 0)
    reason = "no data";
  else if (png::isPng(data, size)) {
    ok = png::readSize(data, size, w, h, &reason);
    reason = "PNG: " + reason;
  } else if (jpeg::isJpeg(data, size)) {
    ok = jpeg::readSize(data, size, w, h, &reason);
    reason = "JPEG: " + reason;
  } else
    reason = "not a PNG or JPEG image";
  // reason carries its prefix even after success, so it is handed out only on failure; error may
  // be null.
  if (!ok && error) *error = reason;
  return ok;
}

bool Image::initWithImageFile(const std::string& path) {
  const std::string full = FileUtils::getInstance().fullPathForFilename(path);
  if (full.empty()) return fail(path, "file not found");
  // Mapped, not copied: a decoder reads the file's bytes once, straight from the page cache.
  MappedFile file;
  if (!file.open(full)) return fail(path, "cannot be read");
  return initWithImageData(file.data(), file.size(), path);
}

bool Image::initWithRawData(std::vector<uint8_t> data, int w, int h, PixelFormat f,
                            bool isPremultiplied) {
  const size_t bpp = bytesPerPixel(f);
  // An 8x8 ETC1 picture needs 2 * 2 * 8 = 32 bytes, a 2x2 RGB888 one 2 * 2 * 3 = 12. A negative
  // side gives a meaningless number here, but the sign test below rejects it before the sizes are
  // compared.
  const size_t expected =
      f == PixelFormat::ETC1 ? size_t(w / 4) * size_t(h / 4) * 8 : size_t(w) * size_t(h) * bpp;
  if (w <= 0 || h <= 0 || data.size() != expected)
    return fail("(raw)",
                "pixel data does not match " + std::to_string(w) + "x" + std::to_string(h));
  pixels = std::move(data);
  width = w;
  height = h;
  format = f;
  premultiplied = isPremultiplied;
  return true;
}

std::vector<uint8_t> Image::toRGBA() const {
  const size_t count = size_t(width) * size_t(height);
  // The 255 fill supplies what a format lacks: RGB888 becomes opaque, A8 becomes white with its
  // own alpha. Premultiplied colours are passed on as they are stored.
  std::vector<uint8_t> rgba(count * 4, 255);
  std::vector<uint8_t> decoded;
  const std::vector<uint8_t>* source = &pixels;
  PixelFormat sourceFormat = format;
  if (format == PixelFormat::ETC1) {
    decoded = etc1::decodeToRGB(pixels.data(), width, height);
    source = &decoded;
    sourceFormat = PixelFormat::RGB888;
  }
  for (size_t i = 0; i < count; ++i) {
    switch (sourceFormat) {
      case PixelFormat::RGBA8888:
        for (int c = 0; c < 4; ++c)
          rgba[i * 4 + c] = (*source)[i * 4 + c];
        break;
      case PixelFormat::RGB888:
        for (int c = 0; c < 3; ++c)
          rgba[i * 4 + c] = (*source)[i * 3 + c];
        break;
      case PixelFormat::A8:
        rgba[i * 4 + 3] = (*source)[i];
        break;
      // Not reached: ETC1 was decoded to RGB888 above.
      case PixelFormat::ETC1:
        break;
    }
  }
  return rgba;
}

bool Image::saveToFile(const std::string& fullPath, bool withAlpha) const {
  if (width <= 0 || height <= 0) {
    Log::diagnosticf("image", "%s: nothing to save", fullPath.c_str());
    return false;
  }
  std::vector<uint8_t> rgba = toRGBA();
  if (premultiplied) {
    // Divides the alpha back out of the colours, rounding to nearest: colour 64 at alpha 128 gives
    // (64 * 255 + 64) / 128 = 128. The cap holds colours larger than their alpha at 255, and alpha
    // 0 gives black instead of a division by zero. This must come before the alpha is dropped
    // below.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
      const unsigned a = rgba[i + 3];
      for (int c = 0; c < 3; ++c)
        rgba[i + c] =
            a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (rgba[i + c] * 255 + a / 2) / a));
    }
  }
  int channels = 4;
  if (!withAlpha) {
    // Closed up to RGB where they lie: a copy would be one more whole picture in memory.
    channels = 3;
    // Safe in place only in ascending order, as a write never gets ahead of its read: pixel 2
    // moves from bytes 8-10 to 6-8. The vector keeps its length, and channels tells the encoder
    // how the bytes are packed.
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i)
      for (int c = 0; c < 3; ++c)
        rgba[i * 3 + c] = rgba[i * 4 + c];
  }
  std::vector<uint8_t> encoded;
  std::string error;
  if (!png::encode(rgba.data(), width, height, channels, encoded, &error)) {
    Log::diagnosticf("image", "%s: PNG: %s", fullPath.c_str(), error.c_str());
    return false;
  }
  return FileUtils::getInstance().writeDataToFile(encoded, fullPath);
}

}  // namespace engine
