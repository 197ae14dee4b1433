// ETC1 blocks decoded on the CPU into opaque RGBA rows, for a GL that should not be handed them
// compressed (see GLContextState::takesCompressedEtc1). RGBA rather than RGB: the GL then copies
// the rows as they are, where RGB would be converted pixel by pixel on the way in. A large
// texture is decoded by several threads, each a band of block rows. Private to engine/render.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// width and height are multiples of 4, as in a PKM file.
std::vector<uint8_t> decodeEtc1ToRGBA(const uint8_t* blocks, int width, int height);

}  // namespace engine
