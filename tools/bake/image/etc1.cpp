#include "tools/bake/image/etc1.h"

#include <algorithm>
#include <climits>

#include "tools/bake/core/bake_error.h"

namespace bake {

namespace {

constexpr int kTables[8][2] = {{2, 8},   {5, 17},  {9, 29},   {13, 42},
                               {18, 60}, {24, 80}, {33, 106}, {47, 183}};
// Pixel index (msb << 1 | lsb) → modifier: +small, +large, -small, -large.
int modifier(int table, int index) {
  int m = kTables[table][index & 1];
  return index & 2 ? -m : m;
}

int clamp255(int v) {
  return std::clamp(v, 0, 255);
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
HalfFit fitHalf(const uint8_t block[16][3], bool flip, int half, const int base[3]) {
  HalfFit best;
  for (int t = 0; t < 8; ++t) {
    HalfFit fit;
    fit.error = 0;
    fit.table = t;
    for (int p = 0; p < 16; ++p) {
      int x = p % 4, y = p / 4;
      if (halfOf(x, y, flip) != half) continue;
      long bestPixel = LONG_MAX;
      for (int i = 0; i < 4; ++i) {
        int m = modifier(t, i);
        long e = 0;
        for (int c = 0; c < 3; ++c) {
          int d = clamp255(base[c] + m) - block[p][c];
          e += static_cast<long>(d) * d;
        }
        if (e < bestPixel) {
          bestPixel = e;
          fit.indices[p] = i;
        }
      }
      fit.error += bestPixel;
      if (fit.error >= best.error) break;
    }
    if (fit.error < best.error) best = fit;
  }
  return best;
}

void averageOfHalf(const uint8_t block[16][3], bool flip, int half, double average[3]) {
  double sum[3] = {0, 0, 0};
  for (int p = 0; p < 16; ++p) {
    if (halfOf(p % 4, p / 4, flip) != half) continue;
    for (int c = 0; c < 3; ++c)
      sum[c] += block[p][c];
  }
  for (int c = 0; c < 3; ++c)
    average[c] = sum[c] / 8.0;
}

int expand4(int v) {
  return (v << 4) | v;
}
int expand5(int v) {
  return (v << 3) | (v >> 2);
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
      int delta = q2[c] - q1[c];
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
    int x = p % 4, y = p / 4;
    int index = halfOf(x, y, flip) == 0 ? h1.indices[p] : h2.indices[p];
    int bit = x * 4 + y;  // pixel order inside the index words is column by column
    bits |= static_cast<uint64_t>((index >> 1) & 1) << (16 + bit);
    bits |= static_cast<uint64_t>(index & 1) << bit;
  }
  return bits;
}

void tryIndividual(const uint8_t block[16][3], bool flip, Candidate& best) {
  int q[2][3];
  HalfFit fits[2];
  for (int half = 0; half < 2; ++half) {
    double average[3];
    averageOfHalf(block, flip, half, average);
    fits[half].error = LONG_MAX;
    // Try the rounded quantisation and its neighbours per channel together (3 candidates).
    for (int offset = -1; offset <= 1; ++offset) {
      int cq[3], base[3];
      for (int c = 0; c < 3; ++c) {
        cq[c] = std::clamp(static_cast<int>(average[c] / 17.0 + 0.5) + offset, 0, 15);
        base[c] = expand4(cq[c]);
      }
      HalfFit fit = fitHalf(block, flip, half, base);
      if (fit.error < fits[half].error) {
        fits[half] = fit;
        std::copy(cq, cq + 3, q[half]);
      }
    }
  }
  long error = fits[0].error + fits[1].error;
  if (error < best.error) best = {error, packBlock(false, flip, q[0], q[1], fits[0], fits[1])};
}

void tryDifferential(const uint8_t block[16][3], bool flip, Candidate& best) {
  double averages[2][3];
  for (int half = 0; half < 2; ++half)
    averageOfHalf(block, flip, half, averages[half]);
  for (int offset1 = -1; offset1 <= 1; ++offset1) {
    int q1[3], base1[3];
    for (int c = 0; c < 3; ++c) {
      q1[c] = std::clamp(static_cast<int>(averages[0][c] * 31.0 / 255.0 + 0.5) + offset1, 0, 31);
      base1[c] = expand5(q1[c]);
    }
    HalfFit fit1 = fitHalf(block, flip, 0, base1);
    if (fit1.error >= best.error) continue;
    for (int offset2 = -1; offset2 <= 1; ++offset2) {
      int q2[3], base2[3];
      bool reachable = true;
      for (int c = 0; c < 3; ++c) {
        q2[c] = std::clamp(static_cast<int>(averages[1][c] * 31.0 / 255.0 + 0.5) + offset2, 0, 31);
        int delta = std::clamp(q2[c] - q1[c], -4, 3);
        q2[c] = q1[c] + delta;
        reachable = reachable && q2[c] >= 0 && q2[c] <= 31;
        base2[c] = expand5(q2[c]);
      }
      if (!reachable) continue;
      HalfFit fit2 = fitHalf(block, flip, 1, base2);
      long error = fit1.error + fit2.error;
      if (error < best.error) best = {error, packBlock(true, flip, q1, q2, fit1, fit2)};
    }
  }
}

}  // namespace

uint64_t encodeEtc1Block(const uint8_t block[16][3]) {
  Candidate best;
  for (int flip = 0; flip < 2; ++flip) {
    tryDifferential(block, flip != 0, best);
    tryIndividual(block, flip != 0, best);
  }
  return best.bits;
}

void decodeEtc1Block(uint64_t bits, uint8_t block[16][3]) {
  bool diff = (bits >> 33) & 1;
  bool flip = (bits >> 32) & 1;
  int tables[2] = {static_cast<int>((bits >> 37) & 7), static_cast<int>((bits >> 34) & 7)};
  int base[2][3];
  for (int c = 0; c < 3; ++c) {
    int field = static_cast<int>((bits >> (56 - 8 * c)) & 0xff);
    if (diff) {
      int c1 = field >> 3;
      int delta = field & 7;
      if (delta >= 4) delta -= 8;
      base[0][c] = expand5(c1);
      base[1][c] = expand5((c1 + delta) & 31);
    } else {
      base[0][c] = expand4(field >> 4);
      base[1][c] = expand4(field & 15);
    }
  }
  for (int p = 0; p < 16; ++p) {
    int x = p % 4, y = p / 4;
    int bit = x * 4 + y;
    int index = static_cast<int>((((bits >> (16 + bit)) & 1) << 1) | ((bits >> bit) & 1));
    int half = halfOf(x, y, flip);
    int m = modifier(tables[half], index);
    for (int c = 0; c < 3; ++c)
      block[p][c] = static_cast<uint8_t>(clamp255(base[half][c] + m));
  }
}

std::string encodeEtc1(const Image& image) {
  if (image.width <= 0 || image.height <= 0) throw BakeError("ETC1: empty image");
  int blocksX = (image.width + 3) / 4, blocksY = (image.height + 3) / 4;
  std::string out;
  out.reserve(static_cast<size_t>(blocksX) * blocksY * 8);
  for (int by = 0; by < blocksY; ++by) {
    for (int bx = 0; bx < blocksX; ++bx) {
      uint8_t block[16][3];
      for (int p = 0; p < 16; ++p) {
        int x = std::min(bx * 4 + p % 4, image.width - 1);
        int y = std::min(by * 4 + p / 4, image.height - 1);
        const uint8_t* px = image.at(x, y);
        for (int c = 0; c < 3; ++c)
          block[p][c] = px[c];
      }
      uint64_t bits = encodeEtc1Block(block);
      for (int i = 7; i >= 0; --i)
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
    }
  }
  return out;
}

Image decodeEtc1(const std::string& blocks, int width, int height) {
  int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
  if (blocks.size() < static_cast<size_t>(blocksX) * blocksY * 8)
    throw BakeError("ETC1: data too short for the image size");
  Image image(width, height);
  size_t offset = 0;
  for (int by = 0; by < blocksY; ++by) {
    for (int bx = 0; bx < blocksX; ++bx) {
      uint64_t bits = 0;
      for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | static_cast<uint8_t>(blocks[offset + static_cast<size_t>(i)]);
      offset += 8;
      uint8_t block[16][3];
      decodeEtc1Block(bits, block);
      for (int p = 0; p < 16; ++p) {
        int x = bx * 4 + p % 4, y = by * 4 + p / 4;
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
