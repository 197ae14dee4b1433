/*
 * Copies the top mipmap level out of an uncompressed PVR version 3 file held in memory. The header
 * is read field by field as little-endian bytes, so neither alignment nor the host's byte order
 * matters. Format, dimensions and length are checked in turn before any pixel is copied.
 */
#include "engine/render/pvr_reader.h"

#include <cstring>

namespace engine::pvr {

namespace {
constexpr uint32_t PVR3_VERSION = 0x03525650;
constexpr size_t PVR3_HEADER = 52;

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
}  // namespace

bool isPvr(const uint8_t* data, size_t size) {
  return size >= 4 && le32(data) == PVR3_VERSION;
}

bool readPvr(const uint8_t* data, size_t size, Decoded& out, std::string* error) {
  auto fail = [&](const std::string& reason) {
    if (error) *error = reason;
    return false;
  };
  // The length test comes first: it keeps the header reads below in bounds and the later
  // subtractions of the header size from wrapping.
  if (size < PVR3_HEADER || !isPvr(data, size)) return fail("not a PVR version 3 file");
  const uint32_t flags = le32(data + 4);
  const uint32_t names = le32(data + 8);
  const uint32_t bits = le32(data + 12);
  const uint32_t height = le32(data + 24);
  const uint32_t width = le32(data + 28);
  const uint32_t metadata = le32(data + 48);
  int bytesPerPixel = 0;
  if (names == 0x61626772 && bits == 0x08080808) {  // 'r','g','b','a' / 8,8,8,8
    out.format = PixelFormat::RGBA8888;
    bytesPerPixel = 4;
  } else if (names == 0x00626772 && bits == 0x00080808) {
    out.format = PixelFormat::RGB888;
    bytesPerPixel = 3;
  } else if (names == 0x00000061 && bits == 0x00000008) {
    out.format = PixelFormat::A8;
    bytesPerPixel = 1;
  } else {
    return fail("unsupported PVR pixel format (only RGBA8888, RGB888 and A8)");
  }
  if (width == 0 || height == 0 || width > 16384 || height > 16384)
    return fail("bad PVR size " + std::to_string(width) + "x" + std::to_string(height));
  const size_t needed = size_t(width) * height * bytesPerPixel;
  // The metadata is compared alone first, so that the second subtraction cannot wrap. With 100
  // bytes and 8 of metadata, 40 remain: enough for 4 x 3 RGB (36) but not for 4 x 4 (48). Bytes
  // after the top level are ignored.
  if (metadata > size - PVR3_HEADER || size - PVR3_HEADER - metadata < needed)
    return fail("PVR data is truncated");
  const uint8_t* pixels = data + PVR3_HEADER + metadata;
  out.pixels.assign(pixels, pixels + needed);
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  // The file's own flag decides this; the pixels are passed on unchanged either way.
  out.premultiplied = (flags & 0x02) != 0;
  return true;
}

}  // namespace engine::pvr
