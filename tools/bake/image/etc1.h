// ETC1 block compression (the GPU format inside PKM textures) over the baker's pictures: the
// block codec itself is the engine's (engine/formats/etc1.h). Alpha is ignored (ETC1 has none).
// The decoder is here for tests and for checking results.
#pragma once

#include <cstdint>
#include <string>

#include "tools/bake/image/image.h"

namespace bake {

// 8 bytes, big-endian, as stored in a PKM file; `block` holds 16 RGB pixels, row by row.
uint64_t encodeEtc1Block(const uint8_t block[16][3]);
void decodeEtc1Block(uint64_t bits, uint8_t block[16][3]);

// Whole image (dimensions padded up to multiples of 4 by repeating the edge) → block bytes,
// blocks left to right, top to bottom.
std::string encodeEtc1(const Image& image);
// Inverse of encodeEtc1 for an image of the given size; alpha comes out as 255.
Image decodeEtc1(const std::string& blocks, int width, int height);

}  // namespace bake
