// Encoders for the renderer's pictures: PNG with straight alpha (libpng, no time or text
// chunks, so the same picture always gives the same bytes) and baseline JPEG at a fixed
// quality (libjpeg) for pictures without transparency. The write functions replace their
// target atomically.
#pragma once

#include <filesystem>
#include <string>

#include "tools/bake/clay/image.h"

namespace clay {

constexpr int kJpegQuality = 90;

std::string encodePng(const Image& image);
// Transparent parts are laid over white first (JPEG has no alpha).
std::string encodeJpeg(const Image& image, int quality = kJpegQuality);

void writePng(const std::filesystem::path& target, const Image& image);
void writeJpeg(const std::filesystem::path& target, const Image& image, int quality = kJpegQuality);

// Reads a PNG back as 8-bit RGBA; throws ClayError on a file it cannot read.
Image readPng(const std::filesystem::path& source);

}  // namespace clay
