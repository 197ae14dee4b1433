// Feeds arbitrary bytes to the sprite-frame cache as an atlas's frame list (".plist") for a
// 64 x 32 texture, the way the atlas loader adds a sheet. Besides the sanitizers it checks what
// drawing a frame relies on: every frame the cache took has a finite rectangle of positive size
// inside the texture (a rotated one occupying its height along x), a finite offset and a
// positive, finite source size; and removing the list takes all of them out again.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/core/autorelease_pool.h"
#include "engine/core/ref_ptr.h"
#include "engine/io/plist_reader.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/render/texture2d.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

constexpr float kWidth = 64, kHeight = 32;

std::string listPath() {
  char pattern[] = "/tmp/fuzz_atlas_frames.XXXXXX";
  const char* made = mkdtemp(pattern);
  return std::string(made ? made : "/tmp") + "/atlas.plist";
}

void checkFrame(const engine::SpriteFrame& frame) {
  const engine::Rect& r = frame.getRect();
  const float usedWidth = frame.isRotated() ? r.size.height : r.size.width;
  const float usedHeight = frame.isRotated() ? r.size.width : r.size.height;
  check(std::isfinite(r.origin.x) && std::isfinite(r.origin.y));
  check(r.size.width > 0 && r.size.height > 0);
  check(r.origin.x >= 0 && r.origin.y >= 0);
  check(r.origin.x + usedWidth <= kWidth && r.origin.y + usedHeight <= kHeight);
  check(std::isfinite(frame.getOffset().x) && std::isfinite(frame.getOffset().y));
  const engine::Size& source = frame.getOriginalSize();
  check(source.width > 0 && source.height > 0);
  check(std::isfinite(source.width) && std::isfinite(source.height));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Refused frames say so on stderr; that would drown the fuzzer's own output.
  static const bool quiet = std::freopen("/dev/null", "w", stderr) != nullptr;
  (void)quiet;
  static const std::string path = listPath();
  static const engine::RefPtr<engine::Texture2D> texture(engine::Texture2D::create(64, 32));
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) return 0;
  }
  engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
  cache.addSpriteFramesWithFile(path, texture.get());
  const engine::Value list = engine::PlistReader::readString(text);
  if (list.isMap() && list["frames"].isMap())
    for (const auto& [name, entry] : list["frames"].asValueMap())
      if (const engine::SpriteFrame* frame = cache.getSpriteFrameByName(name)) checkFrame(*frame);
  cache.removeSpriteFramesFromFile(path);
  check(cache.getSpriteFrameCount() == 0);
  engine::AutoreleasePool::getInstance().clear();
  return 0;
}
