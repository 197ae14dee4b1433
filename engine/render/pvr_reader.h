// PVR textures (version 3 container, uncompressed pixels only). Their zlib-wrapped form PVR.CCZ
// is unwrapped by engine/formats/ccz.h. Private to engine/render.
//
// PVR v3, little-endian: u32 version 0x03525650 ("PVR\3"), u32 flags (bit 1: premultiplied),
// u64 pixel format (low 4 bytes channel names, high 4 bytes bits per channel: "rgba"/8888,
// "rgb"/888 and "a"/8 are read), u32 colour space, u32 channel type, u32 height, u32 width,
// u32 depth, u32 surfaces, u32 faces, u32 mipmap count, u32 metadata size; then the metadata and
// the top mipmap level, rows top first. Compressed formats (PVRTC and friends) are refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/image.h"

namespace engine::pvr {

bool isPvr(const uint8_t* data, size_t size);

struct Decoded {
  std::vector<uint8_t> pixels;
  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat::RGBA8888;
  bool premultiplied = false;
};
bool readPvr(const uint8_t* data, size_t size, Decoded& out, std::string* error);

}  // namespace engine::pvr
