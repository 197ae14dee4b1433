// Texture containers the engine reads besides PNG.
//
// PKM: 16-byte header "PKM " "10", data type 0 (ETC1 RGB, no mipmaps), then big-endian
//      16-bit padded width, padded height, width, height; then the ETC1 blocks.
// PVR: version-3 header of 52 bytes (little-endian): version 0x03525650, flags 0, pixel format
//      'r','g','b','a',8,8,8,8 (uncompressed RGBA8888), colour space 0, channel type 0
//      (unsigned normalised byte), height, width, depth 1, surfaces 1, faces 1, mipmaps 1,
//      metadata size 0; then the pixels, rows top to bottom.
// PVR.CCZ: a PVR file wrapped in zlib: "CCZ!", big-endian 16-bit compression type 0 (zlib),
//      big-endian 16-bit version 2, 4 reserved bytes (0), big-endian 32-bit length of the
//      uncompressed PVR, then the zlib stream (level 9, deterministic).
#pragma once

#include <string>

#include "tools/bake/image/image.h"

namespace bake {

std::string encodePkm(const Image& image);
std::string encodePvr(const Image& image);
std::string wrapCcz(const std::string& bytes);
// Inverse of wrapCcz. Throws BakeError on a bad header, a short stream or a length mismatch.
std::string unwrapCcz(const std::string& ccz);

}  // namespace bake
