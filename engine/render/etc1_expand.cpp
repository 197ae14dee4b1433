#include "engine/render/etc1_expand.h"

#include <algorithm>
#include <cstring>

#include "engine/core/worker_pool.h"

namespace engine {

namespace {
constexpr int kModifiers[8][2] = {{2, 8},   {5, 17},  {9, 29},   {13, 42},
                                  {18, 60}, {24, 80}, {33, 106}, {47, 183}};

uint8_t clampByte(int v) {
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// One block straight into the RGBA rows, the same texels as etc1::decodeBlock gives: each half
// has only four colours, so they are made once and the pixels copy theirs (the plain decoder
// clamps three channels for each of the 16 pixels and goes through an RGB block first).
void decodeBlockToRows(const uint8_t* block, uint8_t* out, size_t rowBytes) {
  const uint32_t high = (uint32_t(block[0]) << 24) | (uint32_t(block[1]) << 16) |
                        (uint32_t(block[2]) << 8) | uint32_t(block[3]);
  const uint32_t low = (uint32_t(block[4]) << 24) | (uint32_t(block[5]) << 16) |
                       (uint32_t(block[6]) << 8) | uint32_t(block[7]);
  const bool flip = high & 1;
  int base[2][3];
  if ((high >> 1) & 1) {
    for (int c = 0; c < 3; ++c) {
      const int shift = 27 - c * 8;
      const int b = (high >> shift) & 0x1F;
      const int delta = (((high >> (shift - 3)) & 0x7) ^ 4) - 4;
      const int b2 = (b + delta) & 0x1F;
      base[0][c] = (b << 3) | (b >> 2);
      base[1][c] = (b2 << 3) | (b2 >> 2);
    }
  } else {
    for (int c = 0; c < 3; ++c) {
      const int shift = 28 - c * 8;
      const int b = (high >> shift) & 0xF, b2 = (high >> (shift - 4)) & 0xF;
      base[0][c] = (b << 4) | b;
      base[1][c] = (b2 << 4) | b2;
    }
  }
  // Colour (msb << 1 | lsb) of each half: +small, +large, -small, -large.
  uint8_t colours[2][4][4];
  const int table[2] = {int((high >> 5) & 7), int((high >> 2) & 7)};
  for (int half = 0; half < 2; ++half)
    for (int index = 0; index < 4; ++index) {
      const int magnitude = kModifiers[table[half]][index & 1];
      const int modifier = index & 2 ? -magnitude : magnitude;
      for (int c = 0; c < 3; ++c)
        colours[half][index][c] = clampByte(base[half][c] + modifier);
      colours[half][index][3] = 255;
    }
  for (int y = 0; y < 4; ++y) {
    uint8_t row[16];
    for (int x = 0; x < 4; ++x) {
      // Pixel bits run down the columns; halves split left/right, or top/bottom when flipped.
      const int bit = x * 4 + y;
      const int index = ((low >> (bit + 15)) & 2) | ((low >> bit) & 1);
      const int half = flip ? (y >= 2) : (x >= 2);
      std::memcpy(row + x * 4, colours[half][index], 4);
    }
    std::memcpy(out + size_t(y) * rowBytes, row, 16);
  }
}

void decodeBand(const uint8_t* blocks, int width, int firstBlockRow, int endBlockRow,
                uint8_t* rgba) {
  const int across = width / 4;
  const size_t rowBytes = size_t(width) * 4;
  for (int by = firstBlockRow; by < endBlockRow; ++by) {
    const uint8_t* block = blocks + size_t(by) * size_t(across) * 8;
    uint8_t* out = rgba + size_t(by) * 4 * rowBytes;
    for (int bx = 0; bx < across; ++bx, block += 8, out += 16)
      decodeBlockToRows(block, out, rowBytes);
  }
}
}  // namespace

std::vector<uint8_t> decodeEtc1ToRGBA(const uint8_t* blocks, int width, int height) {
  const size_t bytes = size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4;
  std::vector<uint8_t> rgba(bytes);
  const int blockRows = height / 4;
  // A band is at least 64 block rows (a 2048-wide band is then 2 MB of pixels): threads for
  // less would cost more than they save.
  const int bands = std::clamp(blockRows / 64, 1, 8);
  WorkerPool::shared().forEach(size_t(bands), [&](size_t band) {
    decodeBand(blocks, width, blockRows * int(band) / bands, blockRows * (int(band) + 1) / bands,
               rgba.data());
  });
  return rgba;
}

}  // namespace engine
