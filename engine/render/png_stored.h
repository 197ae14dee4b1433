// The fast way through a PNG laid out to be read fast: 8-bit RGB or RGBA, not interlaced,
// every row unfiltered and the zlib stream made only of stored (uncompressed) blocks. The
// pixels of such a file are its own bytes, so they are copied out (and premultiplied on the
// way when asked) instead of going through inflate and the row filters. Every chunk's CRC is
// checked; the stream's Adler-32 is not, because a stored block's bytes are exactly the bytes
// that the chunk CRCs already cover.
//
// Anything else (another layout, a compressed block, a CRC that does not match) is left to
// libpng: false means "not decoded here", never an error, so libpng both reads the other
// layouts and words the diagnostics for broken files. Private to engine/render.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/render/png_codec.h"

namespace engine::png {

bool decodeStored(const uint8_t* data, size_t size, Decoded& out, bool premultiply);

}  // namespace engine::png
