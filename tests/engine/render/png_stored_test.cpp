// The copying PNG reader: a stored, unfiltered PNG comes out with the same pixels libpng
// gives (premultiplied when asked), whatever the stored blocks' and IDAT chunks' sizes; any
// other layout or a broken file is left to libpng, which still reads or rejects it.
#include "engine/render/png_stored.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/png_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;

void be32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(uint8_t(v >> shift));
}

void chunk(Bytes& out, const char* type, const Bytes& body, bool breakCrc = false) {
  be32(out, uint32_t(body.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  be32(out, uint32_t(crc32(0, typed.data(), uInt(typed.size()))) ^ (breakCrc ? 1u : 0u));
}

struct Layout {
  size_t blockSize = 65535;   // bytes per stored block
  size_t idatSize = 1 << 20;  // bytes per IDAT chunk
  int filteredRow = -1;       // this row gets filter 1 (Sub, with zero deltas it reads the same)
  bool compressed = false;    // an ordinary deflate stream instead of stored blocks
  bool interlaced = false;
  bool breakIdatCrc = false;
  size_t cutAfter = 0;  // keep only this many bytes of the file (0: all)
  int missingRows = 0;  // the stream holds fewer rows than the header says
};

// An 8-bit PNG of `pixels` (channels 3 or 4), laid out as `layout` says.
Bytes makePng(const Bytes& pixels, int w, int h, int channels, const Layout& layout) {
  Bytes raw;
  const size_t rowBytes = size_t(w) * size_t(channels);
  for (int y = 0; y < h - layout.missingRows; ++y) {
    const uint8_t* row = pixels.data() + size_t(y) * rowBytes;
    if (y == layout.filteredRow) {
      raw.push_back(1);
      for (size_t i = 0; i < rowBytes; ++i)
        raw.push_back(uint8_t(row[i] - (i >= size_t(channels) ? row[i - size_t(channels)] : 0)));
    } else {
      raw.push_back(0);
      raw.insert(raw.end(), row, row + rowBytes);
    }
  }
  Bytes stream;
  if (layout.compressed) {
    uLongf size = compressBound(uLong(raw.size()));
    stream.resize(size);
    EXPECT_EQ(compress2(stream.data(), &size, raw.data(), uLong(raw.size()), 6), Z_OK);
    stream.resize(size);
  } else {
    stream = {0x78, 0x01};
    for (size_t at = 0; at < raw.size() || at == 0; at += layout.blockSize) {
      const size_t n = std::min(layout.blockSize, raw.size() - at);
      stream.push_back(at + n >= raw.size() ? 1 : 0);
      stream.insert(stream.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
      stream.insert(stream.end(), raw.begin() + long(at), raw.begin() + long(at + n));
      if (n == 0) break;
    }
    be32(stream, uint32_t(adler32(1, raw.data(), uInt(raw.size()))));
  }
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header;
  be32(header, uint32_t(w));
  be32(header, uint32_t(h));
  header.insert(header.end(),
                {8, uint8_t(channels == 4 ? 6 : 2), 0, 0, uint8_t(layout.interlaced ? 1 : 0)});
  chunk(out, "IHDR", header);
  chunk(out, "sRGB", {0});
  for (size_t at = 0; at < stream.size(); at += layout.idatSize)
    chunk(out, "IDAT",
          Bytes(stream.begin() + long(at),
                stream.begin() + long(std::min(stream.size(), at + layout.idatSize))),
          layout.breakIdatCrc);
  chunk(out, "IEND", {});
  if (layout.cutAfter) out.resize(layout.cutAfter);
  return out;
}

// Every colour with every alpha, so premultiplying is checked over all of them.
Bytes allColoursAndAlphas() {
  Bytes rgba;
  for (int a = 0; a < 256; ++a)
    for (int c = 0; c < 256; ++c)
      rgba.insert(rgba.end(), {uint8_t(c), uint8_t(255 - c), uint8_t(c * 7), uint8_t(a)});
  return rgba;
}

Bytes premultiplied(Bytes rgba) {
  for (size_t i = 0; i < rgba.size(); i += 4)
    for (int c = 0; c < 3; ++c)
      rgba[i + c] = uint8_t((rgba[i + c] * rgba[i + 3] + 127) / 255);
  return rgba;
}

TEST(PngStored, CopiesStoredRowsWhateverTheBlockAndChunkSizes) {
  const Bytes rgba = allColoursAndAlphas();
  Bytes rgb;
  for (size_t i = 0; i < rgba.size(); i += 4)
    rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
  struct Case {
    const char* name;
    const Bytes& pixels;
    int channels;
    Layout layout;
  } cases[] = {
      {"RGBA, the baker's layout", rgba, 4, {}},
      {"RGB", rgb, 3, {}},
      // Block and chunk edges fall inside rows, pixels, filter bytes and block headers.
      {"small blocks across small chunks", rgba, 4, {.blockSize = 7, .idatSize = 5}},
      {"one byte per chunk", rgb, 3, {.blockSize = 1000, .idatSize = 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = makePng(c.pixels, 256, 256, c.channels, c.layout);
    engine::png::Decoded straight, multiplied;
    ASSERT_TRUE(engine::png::decodeStored(file.data(), file.size(), straight, false));
    EXPECT_EQ(straight.pixels, c.pixels);
    EXPECT_EQ(straight.hasAlpha, c.channels == 4);
    ASSERT_TRUE(engine::png::decodeStored(file.data(), file.size(), multiplied, true));
    EXPECT_EQ(multiplied.pixels, c.channels == 4 ? premultiplied(c.pixels) : c.pixels);
    EXPECT_EQ(multiplied.width, 256);
    EXPECT_EQ(multiplied.height, 256);
  }
}

TEST(PngStored, LeavesOtherLayoutsAndBrokenFilesToLibpng) {
  Bytes rgba;
  for (int i = 0; i < 32 * 8; ++i)
    rgba.insert(rgba.end(), {uint8_t(i), uint8_t(i * 3), 40, 255});
  struct Case {
    const char* name;
    Layout layout;
    int libpngReads;  // 1 it reads the file, 0 it fails with a reason, -1 either
  } cases[] = {
      {"a filtered row", {.filteredRow = 3}, 1},
      {"a compressed stream", {.compressed = true}, 1},
      {"interlaced", {.interlaced = true}, -1},  // the rows would be in passes
      {"an IDAT whose CRC is wrong", {.breakIdatCrc = true}, 0},
      {"cut in the middle of the pixels", {.cutAfter = 500}, 0},
      {"rows missing from the stream", {.missingRows = 2}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = makePng(rgba, 32, 8, 4, c.layout);
    engine::png::Decoded decoded;
    EXPECT_FALSE(engine::png::decodeStored(file.data(), file.size(), decoded, true));
    std::string error;
    const bool read = engine::png::decode(file.data(), file.size(), decoded, &error, true);
    if (c.libpngReads == 1) {
      EXPECT_TRUE(read) << error;
      EXPECT_EQ(decoded.pixels, rgba);
    } else if (c.libpngReads == 0) {
      EXPECT_FALSE(read);
      EXPECT_FALSE(error.empty());
    }
  }
}

// Through Image, as the launch reads its sheets: the same premultiplied picture either way.
TEST(PngStored, ImageReadsAStoredAndACompressedFileAlike) {
  const Bytes rgba = allColoursAndAlphas();
  engine::Image stored, compressed;
  ASSERT_TRUE(stored.initWithImageData(makePng(rgba, 256, 256, 4, {})));
  ASSERT_TRUE(compressed.initWithImageData(makePng(rgba, 256, 256, 4, {.compressed = true})));
  EXPECT_EQ(stored.getData(), compressed.getData());
  EXPECT_TRUE(stored.hasPremultipliedAlpha());
}

}  // namespace
