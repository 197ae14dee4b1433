#include "engine/render/large_buffer.h"

#include <sys/mman.h>

namespace engine {

namespace {
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
}

void reserveLargeBuffer(std::vector<uint8_t>& buffer, size_t bytes) {
  buffer.reserve(bytes);
  if (bytes < kHugePage) return;
  // Only whole huge pages inside the buffer can be huge; the ragged ends stay small pages.
  const auto begin = reinterpret_cast<uintptr_t>(buffer.data());
  const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (begin + bytes) & ~(kHugePage - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace engine
