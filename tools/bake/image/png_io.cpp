#include "tools/bake/image/png_io.h"

#include <png.h>

#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/bake_error.h"

namespace bake {

Image decodePng(const std::string& bytes, const std::string& name) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
    throw BakeError(name + ": not a PNG (" + png.message + ")");
  png.format = PNG_FORMAT_RGBA;
  Image image(static_cast<int>(png.width), static_cast<int>(png.height));
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
    std::string message = png.message;
    png_image_free(&png);
    throw BakeError(name + ": broken PNG (" + message + ")");
  }
  return image;
}

Image readPng(const std::filesystem::path& path) {
  return decodePng(readFileBytes(path), "cannot read " + path.string());
}

std::string encodePng(const Image& image) {
  // libpng would read past the pixels of a malformed picture rather than fail.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
    throw BakeError("cannot encode an empty or malformed picture as PNG");
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  // One pass into a buffer of the largest size the picture can take: asking for the size first
  // would compress every picture twice.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgba.data(), 0, nullptr))
    throw BakeError(std::string("cannot encode PNG: ") + png.message);
  bytes.resize(size);
  return bytes;
}

void writePng(const std::filesystem::path& target, const Image& image) {
  writeFileAtomically(target, encodePng(image));
}

}  // namespace bake
