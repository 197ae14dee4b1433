// Content hashing for product keys: XXH3 (libxxhash), 64 bits, printed as 16 hex digits.
// Fast enough that hashing every input of a no-op bake costs well under a second.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <xxhash.h>

namespace bake {

// Streams labelled pieces into one hash; each piece is length-prefixed so that ("ab","c")
// and ("a","bc") differ.
class ContentHasher {
 public:
  ContentHasher();
  ~ContentHasher();
  ContentHasher(const ContentHasher&) = delete;
  ContentHasher& operator=(const ContentHasher&) = delete;

  void add(std::string_view piece);
  void addNumber(uint64_t value);
  std::string hex();

 private:
  XXH3_state_t* state = nullptr;
};

std::string hashBytes(std::string_view bytes);
// Hash of a file's bytes, read in chunks. Throws BakeError when it cannot be read.
std::string hashFile(const std::filesystem::path& path);

}  // namespace bake
