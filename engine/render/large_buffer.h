// Room for a big buffer that is about to be written whole (a decoded sprite sheet). The kernel
// is asked to back it with transparent huge pages, so that filling 16 MB takes a handful of
// page faults instead of 4096, each a trip through the kernel (dearer still in a virtual
// machine). Only a hint: where huge pages are off or short, the buffer is an ordinary one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Reserves `bytes` in an empty `buffer` (its size stays 0) and gives the hint.
void reserveLargeBuffer(std::vector<uint8_t>& buffer, size_t bytes);

}  // namespace engine
