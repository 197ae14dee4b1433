/*
 * Compresses a picture to JPEG in memory, then writes the finished bytes to a file. The picture is
 * first flattened onto white and repacked as RGB, the layout given to libjpeg. A libjpeg error
 * leaves through onJpegError, which jumps back into encodeJpeg, where the cleanup is done and a
 * BakeError thrown.
 */
#include "tools/bake/image/jpeg_io.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/bake_error.h"

namespace bake {

namespace {

// libjpeg's own error handler ends the process; jump back and throw instead.
struct JpegFailure {
  // Must stay the first member: libjpeg hands back a pointer to the manager, and onJpegError casts
  // it to the whole struct.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void onJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}

}  // namespace

std::string encodeJpeg(const Image& image, int quality) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
    throw BakeError("cannot encode an empty or malformed picture as JPEG");
  Image flat = flattenOnto(image, 255, 255, 255);
  std::vector<unsigned char> rgb(static_cast<size_t>(flat.width) * flat.height * 3);
  for (size_t i = 0, j = 0; i < flat.rgba.size(); i += 4, j += 3) {
    rgb[j] = flat.rgba[i];
    rgb[j + 1] = flat.rgba[i + 1];
    rgb[j + 2] = flat.rgba[i + 2];
  }
  jpeg_compress_struct info{};
  JpegFailure failure{};
  // jpeg_std_error fills in every handler, so our own error_exit has to be set after it.
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = onJpegError;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Reached a second time, with a non-zero result, when onJpegError jumps. It has to come before
  // the libjpeg calls that can fail; flat and rgb are built earlier, so the jump skips no
  // destructor of theirs.
  if (setjmp(failure.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    throw BakeError("cannot encode JPEG");
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(flat.width);
  info.image_height = static_cast<JDIMENSION>(flat.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Needs the input colour space set above, and resets the quality, which therefore follows.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline itself.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = &rgb[static_cast<size_t>(info.next_scanline) * flat.width * 3];
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  // Buffer and size are final only after jpeg_finish_compress.
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&info);
  // The buffer comes from malloc inside libjpeg, and destroying the compressor does not release
  // it.
  std::free(buffer);
  return bytes;
}

void writeJpeg(const std::filesystem::path& target, const Image& image, int quality) {
  writeFileAtomically(target, encodeJpeg(image, quality));
}

}  // namespace bake
