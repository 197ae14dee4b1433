#include "engine/render/etc1_expand.h"

#include <algorithm>

#include "engine/core/worker_pool.h"
#include "engine/formats/etc1.h"
#include "engine/render/large_buffer.h"

namespace engine {

namespace {
void decodeBand(const uint8_t* blocks, int width, int firstBlockRow, int endBlockRow,
                uint8_t* rgba) {
  const int across = width / 4;
  uint8_t texels[16 * 3];
  for (int by = firstBlockRow; by < endBlockRow; ++by) {
    for (int bx = 0; bx < across; ++bx) {
      etc1::decodeBlock(blocks + (size_t(by) * size_t(across) + size_t(bx)) * 8, texels);
      for (int y = 0; y < 4; ++y) {
        uint8_t* out = rgba + ((size_t(by) * 4 + size_t(y)) * size_t(width) + size_t(bx) * 4) * 4;
        const uint8_t* in = texels + y * 12;
        for (int x = 0; x < 4; ++x, out += 4, in += 3) {
          out[0] = in[0];
          out[1] = in[1];
          out[2] = in[2];
          out[3] = 255;
        }
      }
    }
  }
}
}  // namespace

std::vector<uint8_t> decodeEtc1ToRGBA(const uint8_t* blocks, int width, int height) {
  const size_t bytes = size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4;
  std::vector<uint8_t> rgba;
  reserveLargeBuffer(rgba, bytes);
  rgba.resize(bytes);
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
