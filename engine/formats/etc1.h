// ETC1 (Ericsson Texture Compression): the PKM container, the block encoder the baker writes
// textures with and the block decoder the renderer falls back to on GLs without the ETC1
// extension. One copy for the baker, the engine and their tests.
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

// 16 RGB pixels, row by row, to the 8-byte block that decodes closest to them. Exhaustive over
// what matters for a still image: both split directions, both base-colour modes (individual
// 4-bit and differential 5+3-bit), all eight tables per half, the best modifier per pixel, and
// the neighbours of the quantised average colour. Deterministic.
void encodeBlock(const uint8_t rgb[16 * 3], uint8_t block[8]);

// The 16-byte PKM header of a width x height image (at most 65535 each); the encoded size is
// padded up to multiples of 4.
std::string pkmHeader(int width, int height);

}  // namespace engine::etc1
