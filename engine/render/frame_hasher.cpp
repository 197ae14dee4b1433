/*
 * Streams bytes into an XXH3 64-bit hash whose state stays out of the header.
 */
#include "engine/render/frame_hasher.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace engine {

struct FrameHasher::State {
  XXH3_state_t xxh;
};

FrameHasher::FrameHasher() : state(std::make_unique<State>()) {
  XXH3_64bits_reset(&state->xxh);
}

// Defined here because unique_ptr needs the complete State to delete it.
FrameHasher::~FrameHasher() = default;

void FrameHasher::addBytes(const void* data, size_t size) {
  if (size) XXH3_64bits_update(&state->xxh, data, size);
}

uint64_t FrameHasher::digest() const {
  return XXH3_64bits_digest(&state->xxh);
}

}  // namespace engine
