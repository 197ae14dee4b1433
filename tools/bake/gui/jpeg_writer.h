// Baseline JPEG for interface pictures without transparency (libjpeg, fixed quality, no
// time stamps, so the same pixels always give the same bytes).
#pragma once

#include <string>

#include "tools/bake/image/image.h"

namespace bake {

// Transparent parts are laid over white first: JPEG keeps no alpha and the pages are white.
std::string encodeJpeg(const Image& image, int quality = 92);

}  // namespace bake
