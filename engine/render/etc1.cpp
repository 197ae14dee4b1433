/*
 * Takes ETC1 blocks out of a PKM file and decodes them to RGB on the CPU. readPkm checks the
 * header and copies the blocks; decodeToRGB walks them in order, has decodeBlock expand each into
 * 16 pixels and copies those into the image. The decoders get no length, so the caller must supply
 * 8 bytes for each 4x4 block, as readPkm ensures.
 */
#include "engine/render/etc1.h"

#include <algorithm>
#include <cstring>

namespace engine::etc1 {

namespace {
// The row comes from a half's 3-bit table number, the column from a pixel's low bit; its high bit
// sets the sign.
const int MODIFIERS[8][2] = {{2, 8},   {5, 17},  {9, 29},   {13, 42},
                             {18, 60}, {24, 80}, {33, 106}, {47, 183}};

uint16_t be16(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// Repeats the bits to fill the byte, so the top value reaches 255: 0xF gives 0xFF and 0x8 gives
// 0x88.
int extend4(int v) {
  return (v << 4) | v;
}
// 31 gives 248 | 7 = 255; 16 gives 128 | 4 = 132.
int extend5(int v) {
  return (v << 3) | (v >> 2);
}
uint8_t clampByte(int v) {
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}
}  // namespace

bool isPkm(const uint8_t* data, size_t size) {
  return size >= 6 && std::memcmp(data, "PKM 10", 6) == 0;
}

// width and height may already be overwritten when this returns false; blocks is replaced on
// success alone.
bool readPkm(const uint8_t* data, size_t size, std::vector<uint8_t>& blocks, int& width,
             int& height, std::string* error) {
  if (size < 16 || !isPkm(data, size)) {
    if (error) *error = "not a PKM 1.0 file";
    return false;
  }
  if (be16(data + 6) != 0) {
    if (error) *error = "PKM data type " + std::to_string(be16(data + 6)) + " is not ETC1 RGB";
    return false;
  }
  width = be16(data + 8);
  height = be16(data + 10);
  if (width == 0 || height == 0 || width % 4 != 0 || height % 4 != 0) {
    if (error) *error = "bad PKM size " + std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  const size_t needed = static_cast<size_t>(width / 4) * static_cast<size_t>(height / 4) * 8;
  // The subtraction cannot wrap, as size is at least 16 here. A 64x32 image needs 16 * 8 * 8 =
  // 1024 bytes; extra bytes are ignored.
  if (size - 16 < needed) {
    if (error) *error = "PKM data is truncated";
    return false;
  }
  blocks.assign(data + 16, data + 16 + needed);
  return true;
}

void decodeBlock(const uint8_t block[8], uint8_t rgb[16 * 3]) {
  const uint32_t high = (uint32_t(block[0]) << 24) | (uint32_t(block[1]) << 16) |
                        (uint32_t(block[2]) << 8) | uint32_t(block[3]);
  const uint32_t low = (uint32_t(block[4]) << 24) | (uint32_t(block[5]) << 16) |
                       (uint32_t(block[6]) << 8) | uint32_t(block[7]);
  const bool differential = (high >> 1) & 1;
  const bool flip = high & 1;
  int base[2][3];
  if (differential) {
    for (int c = 0; c < 3; ++c) {
      // Shifts 27, 19 and 11: five base bits per channel, with the three delta bits just below.
      const int shift = 27 - c * 8;
      const int b = (high >> shift) & 0x1F;
      int delta = (high >> (shift - 3)) & 0x7;
      // Three-bit two's complement: 7 becomes -1 and 4 becomes -4.
      if (delta >= 4) delta -= 8;
      base[0][c] = extend5(b);
      base[1][c] = extend5((b + delta) & 0x1F);
    }
  } else {
    for (int c = 0; c < 3; ++c) {
      const int shift = 28 - c * 8;
      base[0][c] = extend4((high >> shift) & 0xF);
      base[1][c] = extend4((high >> (shift - 4)) & 0xF);
    }
  }
  const int table[2] = {static_cast<int>((high >> 5) & 7), static_cast<int>((high >> 2) & 7)};
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 4; ++y) {
      // Pixel bits run down the columns; sub-blocks split left/right, or top/bottom when flipped.
      const int bit = x * 4 + y;
      const int msb = (low >> (bit + 16)) & 1;
      const int lsb = (low >> bit) & 1;
      const int sub = flip ? (y >= 2) : (x >= 2);
      const int magnitude = MODIFIERS[table[sub]][lsb];
      const int modifier = msb ? -magnitude : magnitude;
      uint8_t* out = rgb + (y * 4 + x) * 3;
      for (int c = 0; c < 3; ++c)
        out[c] = clampByte(base[sub][c] + modifier);
    }
  }
}

std::vector<uint8_t> decodeToRGB(const uint8_t* blocks, int width, int height) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  uint8_t pixels[16 * 3];
  for (int by = 0; by < height / 4; ++by) {
    for (int bx = 0; bx < width / 4; ++bx) {
      decodeBlock(blocks, pixels);
      blocks += 8;
      for (int y = 0; y < 4; ++y) {
        // In an 8-wide image, row 2 of block (1, 1) starts at (6 * 8 + 4) * 3 = 156.
        uint8_t* row = rgb.data() + ((static_cast<size_t>(by) * 4 + y) * width + bx * 4) * 3;
        std::memcpy(row, pixels + y * 12, 12);
      }
    }
  }
  return rgb;
}

}  // namespace engine::etc1
