/*
 * Encodes and decodes ETC1 blocks of 4x4 pixels and reads and writes the PKM header around them.
 * The encoder is a search: encodeBlock hands one Candidate to tryDifferential and tryIndividual
 * for both split directions; these quantise the average colour of each half, let fitHalf choose
 * the table and pixel modifiers, and pack a block when the total error drops. decodeBlock reverses
 * packBlock's bit layout, so a change to one needs the same change in the other. Both sides share
 * MODIFIERS and the bit extension, so the encoder measures its error against the colours the
 * decoder produces.
 */
#include "engine/formats/etc1.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace engine::etc1 {

namespace {
const int MODIFIERS[8][2] = {{2, 8},   {5, 17},  {9, 29},   {13, 42},
                             {18, 60}, {24, 80}, {33, 106}, {47, 183}};

uint16_t be16(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// Repeats the four bits to fill a byte, so that 0 stays 0 and 15 becomes 255; 10 gives 170.
int extend4(int v) {
  return (v << 4) | v;
}
// The top bits fill the low end: 31 gives 248 + 7 = 255, and 16 gives 128 + 4 = 132.
int extend5(int v) {
  return (v << 3) | (v >> 2);
}
uint8_t clampByte(int v) {
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Pixel index (msb << 1 | lsb) -> modifier: +small, +large, -small, -large.
int modifierOf(int table, int index) {
  const int m = MODIFIERS[table][index & 1];
  return index & 2 ? -m : m;
}

// The half-block of pixel (x, y).
int halfOf(int x, int y, bool flip) {
  return flip ? (y >= 2) : (x >= 2);
}

struct HalfFit {
  long error = LONG_MAX;
  int table = 0;
  int indices[16] = {};  // per pixel of the block; only the half's pixels are meaningful
};

// Best table and modifiers for the pixels of one half around `base`.
HalfFit fitHalf(const uint8_t* rgb, bool flip, int half, const int base[3]) {
  // The tables compete on summed squared error, with each pixel taking its own best of four
  // modifiers. Only a smaller error replaces the best, so a tie keeps the lower table and index.
  HalfFit best;
  for (int t = 0; t < 8; ++t) {
    HalfFit fit;
    fit.error = 0;
    fit.table = t;
    for (int p = 0; p < 16; ++p) {
      const int x = p % 4, y = p / 4;
      if (halfOf(x, y, flip) != half) continue;
      long bestPixel = LONG_MAX;
      for (int i = 0; i < 4; ++i) {
        const int m = modifierOf(t, i);
        long e = 0;
        for (int c = 0; c < 3; ++c) {
          // Clamped as decodeBlock does, since a base near 0 or 255 loses part of its modifier.
          const int d = std::clamp(base[c] + m, 0, 255) - rgb[p * 3 + c];
          e += static_cast<long>(d) * d;
        }
        if (e < bestPixel) {
          bestPixel = e;
          fit.indices[p] = i;
        }
      }
      fit.error += bestPixel;
      // Errors only add up, so this table can no longer win; its unfinished indices are dropped
      // because the test below fails too.
      if (fit.error >= best.error) break;
    }
    if (fit.error < best.error) best = fit;
  }
  return best;
}

void averageOfHalf(const uint8_t* rgb, bool flip, int half, double average[3]) {
  double sum[3] = {0, 0, 0};
  for (int p = 0; p < 16; ++p) {
    if (halfOf(p % 4, p / 4, flip) != half) continue;
    for (int c = 0; c < 3; ++c)
      sum[c] += rgb[p * 3 + c];
  }
  for (int c = 0; c < 3; ++c)
    average[c] = sum[c] / 8.0;
}

struct Candidate {
  long error = LONG_MAX;
  uint64_t bits = 0;
};

uint64_t packBlock(bool diff, bool flip, const int q1[3], const int q2[3], const HalfFit& h1,
                   const HalfFit& h2) {
  uint64_t bits = 0;
  for (int c = 0; c < 3; ++c) {
    uint64_t field;
    if (diff) {
      // The difference is stored as three bits in two's complement: 16 and 14 give delta -2, kept
      // as 6, and the field is 16 * 8 + 6 = 134.
      const int delta = q2[c] - q1[c];
      field = (static_cast<uint64_t>(q1[c]) << 3) | static_cast<uint64_t>(delta & 7);
    } else {
      field = (static_cast<uint64_t>(q1[c]) << 4) | static_cast<uint64_t>(q2[c]);
    }
    bits |= field << (56 - 8 * c);
  }
  bits |= static_cast<uint64_t>(h1.table) << 37;
  bits |= static_cast<uint64_t>(h2.table) << 34;
  bits |= static_cast<uint64_t>(diff) << 33;
  bits |= static_cast<uint64_t>(flip) << 32;
  for (int p = 0; p < 16; ++p) {
    const int x = p % 4, y = p / 4;
    const int index = halfOf(x, y, flip) == 0 ? h1.indices[p] : h2.indices[p];
    // Pixel (1, 2) has bit 6, so its sign goes to bit 22 and its small/large choice to bit 6.
    const int bit = x * 4 + y;  // pixel order inside the index words is column by column
    bits |= static_cast<uint64_t>((index >> 1) & 1) << (16 + bit);
    bits |= static_cast<uint64_t>(index & 1) << bit;
  }
  return bits;
}

void tryIndividual(const uint8_t* rgb, bool flip, Candidate& best) {
  int q[2][3];
  HalfFit fits[2];
  for (int half = 0; half < 2; ++half) {
    double average[3];
    averageOfHalf(rgb, flip, half, average);
    fits[half].error = LONG_MAX;
    // The rounded quantisation and its neighbours, all channels together (3 candidates).
    for (int offset = -1; offset <= 1; ++offset) {
      int cq[3], base[3];
      for (int c = 0; c < 3; ++c) {
        // An average of 100 gives 100 / 17 + 0.5 = 6.38, so 6, and the candidates 5, 6 and 7 stand
        // for 85, 102 and 119. The halves do not depend on each other in this mode, so each keeps
        // its own best.
        cq[c] = std::clamp(static_cast<int>(average[c] / 17.0 + 0.5) + offset, 0, 15);
        base[c] = extend4(cq[c]);
      }
      const HalfFit fit = fitHalf(rgb, flip, half, base);
      if (fit.error < fits[half].error) {
        fits[half] = fit;
        std::copy(cq, cq + 3, q[half]);
      }
    }
  }
  const long error = fits[0].error + fits[1].error;
  if (error < best.error) best = {error, packBlock(false, flip, q[0], q[1], fits[0], fits[1])};
}

void tryDifferential(const uint8_t* rgb, bool flip, Candidate& best) {
  double averages[2][3];
  for (int half = 0; half < 2; ++half)
    averageOfHalf(rgb, flip, half, averages[half]);
  for (int offset1 = -1; offset1 <= 1; ++offset1) {
    int q1[3], base1[3];
    for (int c = 0; c < 3; ++c) {
      q1[c] = std::clamp(static_cast<int>(averages[0][c] * 31.0 / 255.0 + 0.5) + offset1, 0, 31);
      base1[c] = extend5(q1[c]);
    }
    const HalfFit fit1 = fitHalf(rgb, flip, 0, base1);
    // The second half can only add error, so a first half that is already no better than the best
    // block is not worth pairing.
    if (fit1.error >= best.error) continue;
    for (int offset2 = -1; offset2 <= 1; ++offset2) {
      int q2[3], base2[3];
      bool reachable = true;
      for (int c = 0; c < 3; ++c) {
        q2[c] = std::clamp(static_cast<int>(averages[1][c] * 31.0 / 255.0 + 0.5) + offset2, 0, 31);
        // The second colour must lie within -4 to +3 steps of the first: with q1 at 12, a wanted
        // 20 becomes 15. This is why the offsets are tried in pairs and not for each half alone.
        const int delta = std::clamp(q2[c] - q1[c], -4, 3);
        q2[c] = q1[c] + delta;
        reachable = reachable && q2[c] >= 0 && q2[c] <= 31;
        base2[c] = extend5(q2[c]);
      }
      if (!reachable) continue;
      const HalfFit fit2 = fitHalf(rgb, flip, 1, base2);
      const long error = fit1.error + fit2.error;
      if (error < best.error) best = {error, packBlock(true, flip, q1, q2, fit1, fit2)};
    }
  }
}

void putBig16(std::string& out, unsigned v) {
  out.push_back(static_cast<char>((v >> 8) & 0xff));
  out.push_back(static_cast<char>(v & 0xff));
}
}  // namespace

bool isPkm(const uint8_t* data, size_t size) {
  return size >= 6 && std::memcmp(data, "PKM 10", 6) == 0;
}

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
  // size is at least 16 here, so the subtraction cannot wrap. An 8x4 image needs 2 * 1 * 8 = 16
  // bytes; bytes beyond that are ignored.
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
      const int shift = 27 - c * 8;
      const int b = (high >> shift) & 0x1F;
      int delta = (high >> (shift - 3)) & 0x7;
      // Undoes the three-bit two's complement: 4 to 7 mean -4 to -1, so a stored 6 is -2 again.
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

// blocks carries no size, so the caller must supply 8 bytes for each 4x4 block of the image, which
// is the amount readPkm returns.
std::vector<uint8_t> decodeToRGB(const uint8_t* blocks, int width, int height) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  uint8_t pixels[16 * 3];
  for (int by = 0; by < height / 4; ++by) {
    for (int bx = 0; bx < width / 4; ++bx) {
      decodeBlock(blocks, pixels);
      blocks += 8;
      for (int y = 0; y < 4; ++y) {
        // Blocks follow each other across the image, while the output runs in whole pixel rows. In
        // an image 16 wide, row 2 of the block at bx 3, by 1 starts at (6 * 16 + 12) * 3 = 324.
        uint8_t* row = rgb.data() + ((static_cast<size_t>(by) * 4 + y) * width + bx * 4) * 3;
        std::memcpy(row, pixels + y * 12, 12);
      }
    }
  }
  return rgb;
}

void encodeBlock(const uint8_t rgb[16 * 3], uint8_t block[8]) {
  // One best is carried through all four searches, so a later mode must beat the earlier ones and
  // a tie keeps the earlier block.
  Candidate best;
  for (int flip = 0; flip < 2; ++flip) {
    tryDifferential(rgb, flip != 0, best);
    tryIndividual(rgb, flip != 0, best);
  }
  for (int i = 0; i < 8; ++i)
    block[i] = static_cast<uint8_t>((best.bits >> (8 * (7 - i))) & 0xff);
}

std::string pkmHeader(int width, int height) {
  std::string out = "PKM 10";
  putBig16(out, 0);
  // Rounds up to a multiple of 4: a width of 5 is stored as 8 here and as 5 in the original size
  // below.
  putBig16(out, static_cast<unsigned>((width + 3) & ~3));
  putBig16(out, static_cast<unsigned>((height + 3) & ~3));
  putBig16(out, static_cast<unsigned>(width));
  putBig16(out, static_cast<unsigned>(height));
  return out;
}

}  // namespace engine::etc1
