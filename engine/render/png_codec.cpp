/*
 * Reads and writes PNG bytes through libpng's simplified API, in which one png_image struct
 * carries size, format, error text and read state. Decoding first tries the plain copy for stored
 * files and falls back to libpng when that declines. Encoding works in a single call on tightly
 * packed rows.
 */
#include "engine/render/png_codec.h"

#include <png.h>

#include <cstring>

#include "engine/render/png_stored.h"
#include "engine/render/premultiply.h"

namespace engine::png {

bool isPng(const uint8_t* data, size_t size) {
  return size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

bool readSize(const uint8_t* data, size_t size, int& width, int& height, std::string* error) {
  png_image image;
  // libpng wants the struct zeroed and its version set before the first call, and rejects it
  // otherwise.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    if (error) *error = image.message;
    return false;
  }
  // PNG allows up to 2^31 - 1 on a side; clamp so the int never wraps.
  width = static_cast<int>(image.width > 0x7fffffffu ? 0x7fffffffu : image.width);
  height = static_cast<int>(image.height > 0x7fffffffu ? 0x7fffffffu : image.height);
  png_image_free(&image);
  return true;
}

bool decode(const uint8_t* data, size_t size, Decoded& out, std::string* error, bool premultiply) {
  // False here only means that the copy does not apply. It fills the output on success alone, so
  // libpng starts from an untouched one.
  if (decodeStored(data, size, out, premultiply)) return true;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    if (error) *error = image.message;
    return false;
  }
  out.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // Setting the format after the header is read asks libpng to convert to it. It must come before
  // PNG_IMAGE_SIZE, which counts channels from it: 100 x 50 pixels take 20000 bytes as RGBA and
  // 15000 as RGB.
  image.format = out.hasAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  // Refuse sizes whose buffer would not fit in memory before allocating it.
  if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
    if (error)
      *error =
          "unsupported size " + std::to_string(image.width) + "x" + std::to_string(image.height);
    // The read was begun but will not be finished, so its state has to be released here.
    png_image_free(&image);
    return false;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    if (error) *error = image.message;
    png_image_free(&image);
    return false;
  }
  // Only RGBA reaches this call, hence four bytes to a pixel. The stored path has done its own
  // premultiplying and returned earlier.
  if (premultiply && out.hasAlpha) engine::premultiply(pixels.data(), pixels.size() / 4);
  out.pixels = std::move(pixels);
  return true;
}

bool encode(const uint8_t* pixels, int width, int height, int channels, std::vector<uint8_t>& out,
            std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  // One pass into a buffer of the largest size the picture can take: asking for the size first
  // would compress every screenshot and photo card twice.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  out.resize(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, nullptr)) {
    if (error) *error = image.message;
    out.clear();
    return false;
  }
  // The write has replaced the size with the bytes really used, so the unused tail of the
  // worst-case buffer is cut off.
  out.resize(size);
  return true;
}

}  // namespace engine::png
