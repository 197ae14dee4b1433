/*
 * Checks the encoded photo's byte count and declared size before decoding it; decode() asks
 * refusal() first and creates an image only when that returns an empty reason.
 */
#include "photo/photo_decoder.h"

#include "engine/core/log.h"
#include "engine/render/image.h"

std::string PhotoDecoder::refusal(const unsigned char* bytes, size_t count) {
  if (!bytes || count == 0) return "the photo has no bytes";
  if (count > kMaxBytes)
    return "the photo is " + std::to_string(count >> 20) + " MiB, more than the " +
           std::to_string(kMaxBytes >> 20) + " MiB a photo may have";
  int width = 0, height = 0;
  std::string why;
  // The size comes from the header, so an oversized picture is turned down before its pixels take
  // memory.
  if (!engine::Image::readSize(bytes, count, width, height, &why))
    return "the photo cannot be read (" + why + ")";
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (width <= 0 || height <= 0) return "the photo declares the size " + size;
  // Both limits are needed: 8192 x 8192 passes the side test but has about 67 million pixels. The
  // product is taken in 64 bits so it cannot overflow.
  if (width > kMaxSide || height > kMaxSide || uint64_t(width) * uint64_t(height) > kMaxPixels)
    return "the photo declares " + size + " pixels, more than the 24 megapixels (8192 on a " +
           "side) a photo card takes";
  return "";
}

engine::Image* PhotoDecoder::decode(const unsigned char* bytes, size_t count) {
  const std::string why = refusal(bytes, count);
  if (!why.empty()) {
    engine::Log::diagnostic("photo", why + "; no card");
    return nullptr;
  }
  engine::Image* image = engine::Image::create();
  // The decoder writes its own line naming what is wrong with the bytes.
  if (!image->initWithImageData(bytes, count, "photo")) return nullptr;
  return image;
}
