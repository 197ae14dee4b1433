// A 64-bit hash of everything a frame would send to the GL, fed piece by piece. Two frames
// with the same hash draw the same pixels, so the renderer can keep the previous picture
// instead of drawing it again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace engine {

class FrameHasher {
 public:
  FrameHasher();
  ~FrameHasher();
  FrameHasher(const FrameHasher&) = delete;
  FrameHasher& operator=(const FrameHasher&) = delete;

  void addBytes(const void* data, size_t size);
  // A value without padding bytes (numbers, vectors, matrices, vertices); hash a padded
  // struct field by field.
  template <typename T>
  void add(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    addBytes(&value, sizeof value);
  }
  uint64_t digest() const;

 private:
  struct State;
  std::unique_ptr<State> state;
};

}  // namespace engine
