// Straight alpha to premultiplied alpha, in place: each colour channel of an RGBA pixel
// becomes round(c * a / 255).
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

void premultiply(uint8_t* rgba, size_t pixelCount);

}  // namespace engine
