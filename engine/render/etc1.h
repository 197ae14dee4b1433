// ETC1 (Ericsson Texture Compression): the PKM container and a CPU decoder for GLs without the
// ETC1 extension. Private to engine/render.
//
// PKM: 16-byte header, big-endian numbers: "PKM " "10", data type (0 = ETC1 RGB, no mipmaps),
// encoded width and height (multiples of 4), original width and height; then one 8-byte block
// per 4x4 pixels, blocks in rows from the top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::etc1 {

bool isPkm(const uint8_t* data, size_t size);
// The blocks and the encoded size (what the GL texture gets); false with the reason in *error.
bool readPkm(const uint8_t* data, size_t size, std::vector<uint8_t>& blocks, int& width,
             int& height, std::string* error);
// Decodes blocks of a width x height image (multiples of 4) to RGB888, rows top first.
std::vector<uint8_t> decodeToRGB(const uint8_t* blocks, int width, int height);
// One 8-byte block to 16 RGB pixels, row by row.
void decodeBlock(const uint8_t block[8], uint8_t rgb[16 * 3]);

}  // namespace engine::etc1
