/*
 * Turns bytes, files and sequences of fields into fixed-width hex digests. The hasher owns its
 * XXH3 state from constructor to destructor, and hashFile() manages one of its own.
 */
#include "tools/bake/core/content_hash.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include "tools/bake/core/bake_error.h"

namespace bake {

static std::string toHex(uint64_t value) {
  // Sixteen digits and the terminating zero; small values are padded, so 255 ends in ff after
  // fourteen zeros.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

ContentHasher::ContentHasher() : state(XXH3_createState()) {
  XXH3_64bits_reset(state);
}

ContentHasher::~ContentHasher() {
  XXH3_freeState(state);
}

void ContentHasher::add(std::string_view piece) {
  addNumber(piece.size());
  XXH3_64bits_update(state, piece.data(), piece.size());
}

void ContentHasher::addNumber(uint64_t value) {
  unsigned char bytes[8];
  // Lowest byte first whatever the machine's own order: 258 is hashed as 2, 1 and six zeros.
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  XXH3_64bits_update(state, bytes, sizeof bytes);
}

std::string ContentHasher::hex() {
  return toHex(XXH3_64bits_digest(state));
}

std::string hashBytes(std::string_view bytes) {
  return toHex(XXH3_64bits(bytes.data(), bytes.size()));
}

std::string hashFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BakeError("cannot read " + path.string());
  XXH3_state_t* state = XXH3_createState();
  XXH3_64bits_reset(state);
  std::vector<char> chunk(1 << 20);
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // The last read is usually short, so gcount() and not the chunk size says how much is new.
    XXH3_64bits_update(state, chunk.data(), static_cast<size_t>(in.gcount()));
  }
  // Noted before the state is freed, so that throwing doesn't leak it.
  bool failed = in.bad();
  uint64_t digest = XXH3_64bits_digest(state);
  XXH3_freeState(state);
  if (failed) throw BakeError("cannot read " + path.string());
  return toHex(digest);
}

}  // namespace bake
