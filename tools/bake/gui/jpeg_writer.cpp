/*
 * Flattens the RGBA pixels to packed RGB, then feeds them row by row to libjpeg, which compresses
 * into memory.
 */
#include "tools/bake/gui/jpeg_writer.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "tools/bake/core/bake_error.h"

namespace bake {

std::string encodeJpeg(const Image& image, int quality) {
  if (image.width <= 0 || image.height <= 0) throw BakeError("encodeJpeg: empty picture");
  std::vector<unsigned char> rgb(static_cast<size_t>(image.width) * image.height * 3);
  for (size_t i = 0, n = static_cast<size_t>(image.width) * image.height; i < n; ++i) {
    const uint8_t* p = &image.rgba[i * 4];
    // Blends with white in integers; the 127 rounds to nearest. Colour 100 at alpha 128 gives
    // (12800 + 32385 + 127) / 255 = 177, and alpha 0 gives 255.
    for (int c = 0; c < 3; ++c)
      rgb[i * 3 + c] = static_cast<unsigned char>((p[c] * p[3] + 255 * (255 - p[3]) + 127) / 255);
  }

  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  // Starting from null and 0 lets libjpeg allocate the buffer, which is freed below once its bytes
  // are copied.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, which ends the loop.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = &rgb[static_cast<size_t>(info.next_scanline) * image.width * 3];
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Flushes the remaining data and sets the final size, so it must come before the copy.
  jpeg_finish_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return bytes;
}

}  // namespace bake
