// PNG reading and writing with libpng's simplified API. Written files carry no time stamp or
// text chunks, so the same pixels always give the same bytes.
#pragma once

#include <filesystem>
#include <string>

#include "tools/bake/image/image.h"

namespace bake {

// Any PNG, converted to 8-bit RGBA. Throws BakeError naming the file.
Image readPng(const std::filesystem::path& path);
Image decodePng(const std::string& bytes, const std::string& name);
// Throws BakeError for an empty picture or one whose pixels do not match its size.
std::string encodePng(const Image& image);
// Replaces `target` atomically.
void writePng(const std::filesystem::path& target, const Image& image);

}  // namespace bake
