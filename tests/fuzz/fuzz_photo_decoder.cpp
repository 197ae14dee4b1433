// Feeds arbitrary bytes to the photo card's decoder, as the camera's picture would arrive.
// Besides the sanitizers it checks the limits the card relies on: a picture is decoded only
// when the checks before decoding let it through, and what is decoded is never larger than
// those limits, nor of another size than its header declared. Run it with -close_fd_mask=3:
// every refused input prints its line.
#include <cstdint>

#include "engine/core/autorelease_pool.h"
#include "engine/core/ref_ptr.h"
#include "engine/render/image.h"
#include "photo/photo_decoder.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool allowed = PhotoDecoder::refusal(data, size).empty();
  engine::RefPtr<engine::Image> image(PhotoDecoder::decode(data, size));
  // The decoder's image is autoreleased; the game's frame would drain it, so drain it here.
  engine::AutoreleasePool::getInstance().clear();
  if (!image) return 0;
  check(allowed);
  const int width = image->getWidth(), height = image->getHeight();
  check(width > 0 && height > 0 && width <= PhotoDecoder::kMaxSide &&
        height <= PhotoDecoder::kMaxSide);
  check(uint64_t(width) * uint64_t(height) <= PhotoDecoder::kMaxPixels);
  int declaredWidth = 0, declaredHeight = 0;
  check(engine::Image::readSize(data, size, declaredWidth, declaredHeight));
  check(declaredWidth == width && declaredHeight == height);
  return 0;
}
