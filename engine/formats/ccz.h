// CCZ, the zlib wrapping of PVR textures (".pvr.ccz"): "CCZ!", u16 big-endian compression type
// (0 = zlib), u16 big-endian version (2), 4 reserved bytes (0), u32 big-endian length of the
// wrapped bytes, then a zlib stream holding exactly that many bytes. One copy for the baker
// that writes it and the engine that reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::ccz {

bool isCcz(const uint8_t* data, size_t size);

// The wrapped bytes. A header that names another compression, a length beyond any texture the
// GL takes, or a stream that does not hold exactly the stated length is refused: false with the
// reason in *error.
bool unwrap(const uint8_t* data, size_t size, std::vector<uint8_t>& out, std::string* error);

// `bytes` wrapped at zlib level 9 (the same bytes every time); false with the reason in *error.
bool wrap(const uint8_t* data, size_t size, std::string& out, std::string* error);

}  // namespace engine::ccz
