#include "engine/render/png_stored.h"

#include <zlib.h>

#include <cstring>
#include <utility>
#include <vector>

#include "engine/render/premultiply.h"

namespace engine::png {

namespace {

uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

struct Span {
  const uint8_t* data;
  size_t size;
};

// The concatenated IDAT payloads, read front to back: small header fields byte by byte (they
// may straddle two chunks), block contents as runs.
class IdatReader {
 public:
  explicit IdatReader(std::vector<Span> spans) : spans(std::move(spans)) {}
  bool byte(uint8_t& value) {
    if (!skipEmpty()) return false;
    value = spans[index].data[offset++];
    return true;
  }
  // The next run of at most `wanted` bytes, possibly shorter at a chunk's end.
  bool run(size_t wanted, Span& out) {
    if (!skipEmpty()) return false;
    const size_t n = std::min(wanted, spans[index].size - offset);
    out = {spans[index].data + offset, n};
    offset += n;
    return true;
  }

 private:
  bool skipEmpty() {
    while (index < spans.size() && offset == spans[index].size) {
      ++index;
      offset = 0;
    }
    return index < spans.size();
  }
  std::vector<Span> spans;
  size_t index = 0;
  size_t offset = 0;
};

struct Header {
  uint32_t width = 0, height = 0;
  int channels = 0;
};

bool readHeader(const uint8_t* chunk, uint32_t length, Header& header) {
  if (length != 13) return false;
  header.width = be32(chunk);
  header.height = be32(chunk + 4);
  const uint8_t depth = chunk[8], colour = chunk[9];
  // compression, filter method, interlace: the only ones a plain copy can read.
  if (depth != 8 || chunk[10] != 0 || chunk[11] != 0 || chunk[12] != 0) return false;
  header.channels = colour == 6 ? 4 : colour == 2 ? 3 : 0;
  // The same ceiling as the libpng path, so that the buffer's size is never absurd.
  return header.channels && header.width && header.height && header.width <= 16384 &&
         header.height <= 16384;
}

// The zlib stream of stored blocks, its rows copied into `pixels` (filter byte first).
bool copyRows(IdatReader& in, const Header& header, uint8_t* pixels, bool premultiplyRows) {
  uint8_t cmf = 0, flg = 0;
  if (!in.byte(cmf) || !in.byte(flg)) return false;
  if ((cmf & 0x0f) != 8 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20)) return false;
  const size_t rowBytes = size_t(header.width) * size_t(header.channels);
  size_t row = 0;
  size_t inRow = 0;  // 0: the filter byte comes next; else 1 + bytes of the row copied
  bool last = false;
  while (!last) {
    uint8_t blockHeader = 0;
    if (!in.byte(blockHeader)) return false;
    last = blockHeader & 1;
    // Not stored: the rest is left to inflate (the padding bits after a stored header are
    // free, so only the type bits are looked at).
    if (((blockHeader >> 1) & 3) != 0) return false;
    uint8_t len[4];
    for (uint8_t& b : len)
      if (!in.byte(b)) return false;
    const unsigned length = len[0] | unsigned(len[1]) << 8;
    if ((length ^ (len[2] | unsigned(len[3]) << 8)) != 0xffff) return false;
    for (size_t left = length; left > 0;) {
      if (inRow == 0) {
        uint8_t filter = 0;
        if (row == header.height || !in.byte(filter) || filter != 0) return false;
        inRow = 1;
        --left;
        continue;
      }
      Span span{};
      if (!in.run(std::min(left, rowBytes + 1 - inRow), span)) return false;
      uint8_t* target = pixels + row * rowBytes + (inRow - 1);
      std::memcpy(target, span.data, span.size);
      inRow += span.size;
      left -= span.size;
      if (inRow == rowBytes + 1) {
        // The row is in cache now: premultiplying it here costs no second trip to memory.
        if (premultiplyRows) premultiply(pixels + row * rowBytes, header.width);
        ++row;
        inRow = 0;
      }
    }
  }
  return row == header.height && inRow == 0;
}

}  // namespace

bool decodeStored(const uint8_t* data, size_t size, Decoded& out, bool premultiply) {
  if (!isPng(data, size)) return false;
  Header header;
  std::vector<Span> idat;
  bool ended = false;
  for (size_t at = 8; at + 12 <= size && !ended;) {
    const uint32_t length = be32(data + at);
    if (length > size - at - 12) return false;
    const uint8_t* type = data + at + 4;
    const uint8_t* body = type + 4;
    if (crc32(0, type, length + 4) != be32(body + length)) return false;
    const bool critical = !(type[0] & 0x20);
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (at != 8 || !readHeader(body, length, header)) return false;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      idat.push_back({body, length});
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      ended = true;
    } else if (critical && std::memcmp(type, "PLTE", 4) != 0) {
      // A critical chunk we do not know changes how the pixels read.
      return false;
    }
    at += size_t(length) + 12;
  }
  if (!ended || !header.channels || idat.empty()) return false;
  const bool alpha = header.channels == 4;
  const size_t bytes = size_t(header.width) * header.height * size_t(header.channels);
  std::vector<uint8_t> pixels(bytes);
  IdatReader reader(std::move(idat));
  if (!copyRows(reader, header, pixels.data(), premultiply && alpha)) return false;
  out.pixels = std::move(pixels);
  out.width = static_cast<int>(header.width);
  out.height = static_cast<int>(header.height);
  out.hasAlpha = alpha;
  return true;
}

}  // namespace engine::png
