/*
 * Recognises JPEG bytes and turns them into 8-bit RGB through TurboJPEG. Both readers start a
 * decompressor of their own, parse the header first and destroy the handle on every path that got
 * one, so nothing is kept between calls. A failure is a false result, with a text where the caller
 * passed somewhere to put it.
 */
#include "engine/render/jpeg_codec.h"

#include <turbojpeg.h>

namespace engine::jpeg {

bool isJpeg(const uint8_t* data, size_t size) {
  return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool readSize(const uint8_t* data, size_t size, int& width, int& height, std::string* error) {
  tjhandle handle = tjInitDecompress();
  if (!handle) {
    if (error) *error = "cannot start the JPEG decoder";
    return false;
  }
  int subsampling = 0, colorspace = 0;
  const bool ok = tjDecompressHeader3(handle, data, static_cast<unsigned long>(size), &width,
                                      &height, &subsampling, &colorspace) == 0;
  // The message lives in the handle, so it is copied out before tjDestroy.
  if (!ok && error) *error = tjGetErrorStr2(handle);
  tjDestroy(handle);
  return ok;
}

bool decode(const uint8_t* data, size_t size, std::vector<uint8_t>& rgb, int& width, int& height,
            std::string* error) {
  tjhandle handle = tjInitDecompress();
  if (!handle) {
    if (error) *error = "cannot start the JPEG decoder";
    return false;
  }
  int subsampling = 0, colorspace = 0;
  bool ok = tjDecompressHeader3(handle, data, static_cast<unsigned long>(size), &width, &height,
                                &subsampling, &colorspace) == 0;
  // Checked before anything is allocated: the ceiling holds the buffer to 16384 * 16384 * 3 bytes,
  // 768 MiB.
  if (ok && (width <= 0 || height <= 0 || width > 16384 || height > 16384)) {
    if (error) *error = "unsupported size " + std::to_string(width) + "x" + std::to_string(height);
    tjDestroy(handle);
    return false;
  }
  if (ok) {
    // Three bytes a pixel without row padding, matching the pitch of 0 below: 10 x 4 pixels take
    // 120 bytes.
    rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    ok = tjDecompress2(handle, data, static_cast<unsigned long>(size), rgb.data(), width, 0, height,
                       TJPF_RGB, TJFLAG_ACCURATEDCT) == 0;
  }
  if (!ok && error) *error = tjGetErrorStr2(handle);
  tjDestroy(handle);
  return ok;
}

}  // namespace engine::jpeg
