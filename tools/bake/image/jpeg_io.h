// Baseline JPEG (libjpeg) for pictures without transparency: no time stamps, so the same pixels
// at the same quality always give the same bytes.
#pragma once

#include <filesystem>
#include <string>

#include "tools/bake/image/image.h"

namespace bake {

constexpr int kJpegQuality = 90;

// Transparent parts are laid over white first (JPEG has no alpha). Throws BakeError for an
// empty or malformed picture and when libjpeg fails.
std::string encodeJpeg(const Image& image, int quality = kJpegQuality);
// Replaces `target` atomically.
void writeJpeg(const std::filesystem::path& target, const Image& image, int quality = kJpegQuality);

}  // namespace bake
