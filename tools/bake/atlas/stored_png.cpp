/*
 * Encodes a picture through libpng into a string held in memory, with filtering and compression
 * turned off. The outer function checks the picture and owns everything that needs a destructor;
 * the inner one makes the libpng calls that may jump out. Errors travel as a saved message plus a
 * longjmp and become a BakeError once libpng's structures are freed.
 */
#include "tools/bake/atlas/stored_png.h"

#include <png.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "tools/bake/core/bake_error.h"

namespace bake {

namespace {
void append(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}
// The output is a string, so there is nothing to flush; passing no function would select libpng's
// default, which expects a FILE.
void flush(png_structp) {}
void onError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  // An error handler must not return to libpng. The jump makes the setjmp in writeStored return 1,
  // so that function gives false.
  png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: nothing here may need a destructor. False on an error.
bool writeStored(png_structp png, png_infop info, const Image& image, png_bytepp rows,
                 std::string* bytes) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, bytes, append, flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  // Filters only help compression, so at level 0 they would cost time for nothing.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 0);
  // Large IDAT chunks: fewer chunk headers and CRCs to check on reading.
  png_set_compression_buffer_size(png, 1u << 20);
  png_write_info(png, info);
  png_write_rows(png, rows, static_cast<png_uint_32>(image.height));
  png_write_end(png, info);
  return true;
}
}  // namespace

std::string encodeStoredPng(const Image& image) {
  // The row pointers below assume 4 bytes a pixel; a shorter buffer would be read past its end.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
    throw BakeError("cannot encode an empty or malformed picture as PNG");
  std::string bytes, message;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, onError, onWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw BakeError("cannot encode PNG: out of memory");
  }
  // The row table lives here and not in writeStored, where a longjmp would skip its destructor.
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y)
    rows[static_cast<size_t>(y)] = const_cast<png_bytep>(image.at(0, y));
  const bool ok = writeStored(png, info, image, rows.data(), &bytes);
  // Freed before the throw, so success and failure share one cleanup.
  png_destroy_write_struct(&png, &info);
  if (!ok) throw BakeError("cannot encode PNG: " + message);
  return bytes;
}

}  // namespace bake
