/*
 * Cuts pictures into 4 x 4 blocks for the engine's ETC1 codec and puts them together again.
 * encodeEtc1 and decodeEtc1 walk the blocks in the same order, 8 bytes each, so a block's place in
 * the data gives its place in the picture. The single-block functions carry those 8 bytes as one
 * integer instead.
 */
#include "tools/bake/image/etc1.h"

#include <algorithm>

#include "engine/formats/etc1.h"
#include "tools/bake/core/bake_error.h"

namespace bake {

uint64_t encodeEtc1Block(const uint8_t block[16][3]) {
  uint8_t bytes[8];
  engine::etc1::encodeBlock(&block[0][0], bytes);
  uint64_t bits = 0;
  // The first byte ends up in the top 8 bits, whatever the byte order of the machine;
  // decodeEtc1Block relies on this when it shifts by 56 first.
  for (uint8_t byte : bytes)
    bits = (bits << 8) | byte;
  return bits;
}

void decodeEtc1Block(uint64_t bits, uint8_t block[16][3]) {
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<uint8_t>((bits >> (8 * (7 - i))) & 0xff);
  engine::etc1::decodeBlock(bytes, &block[0][0]);
}

std::string encodeEtc1(const Image& image) {
  if (image.width <= 0 || image.height <= 0) throw BakeError("ETC1: empty image");
  // Rounds up, so a width of 5 takes 2 blocks.
  int blocksX = (image.width + 3) / 4, blocksY = (image.height + 3) / 4;
  std::string out;
  out.reserve(static_cast<size_t>(blocksX) * blocksY * 8);
  for (int by = 0; by < blocksY; ++by) {
    for (int bx = 0; bx < blocksX; ++bx) {
      uint8_t block[16][3];
      for (int p = 0; p < 16; ++p) {
        // Past the edge the last column or row repeats: at width 5 the second block asks for x = 4
        // to 7 and gets 4 each time.
        int x = std::min(bx * 4 + p % 4, image.width - 1);
        int y = std::min(by * 4 + p / 4, image.height - 1);
        const uint8_t* px = image.at(x, y);
        for (int c = 0; c < 3; ++c)
          block[p][c] = px[c];
      }
      uint8_t bytes[8];
      engine::etc1::encodeBlock(&block[0][0], bytes);
      out.append(reinterpret_cast<const char*>(bytes), 8);
    }
  }
  return out;
}

Image decodeEtc1(const std::string& blocks, int width, int height) {
  int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
  // Longer data is accepted and the rest ignored.
  if (blocks.size() < static_cast<size_t>(blocksX) * blocksY * 8)
    throw BakeError("ETC1: data too short for the image size");
  Image image(width, height);
  size_t offset = 0;
  for (int by = 0; by < blocksY; ++by) {
    for (int bx = 0; bx < blocksX; ++bx) {
      uint8_t block[16][3];
      engine::etc1::decodeBlock(reinterpret_cast<const uint8_t*>(blocks.data()) + offset,
                                &block[0][0]);
      offset += 8;
      for (int p = 0; p < 16; ++p) {
        int x = bx * 4 + p % 4, y = by * 4 + p / 4;
        // Pixels that only padded the last blocks have no place in the image.
        if (x >= width || y >= height) continue;
        uint8_t* px = image.at(x, y);
        for (int c = 0; c < 3; ++c)
          px[c] = block[p][c];
        px[3] = 255;
      }
    }
  }
  return image;
}

}  // namespace bake
