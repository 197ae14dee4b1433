// The launch's sprite sheets as PNGs that read as fast as they can be copied: every row
// unfiltered, the zlib stream made of stored (uncompressed) blocks. Any PNG reader gives the
// same pixels as from the compressed file; the game's reader copies them instead of inflating
// (some 80 ms less for the 2048 x 2048 interface sheet), at the price of a file as big as
// its pixels.
#pragma once

#include <string>

#include "tools/bake/image/image.h"

namespace bake {

std::string encodeStoredPng(const Image& image);

}  // namespace bake
