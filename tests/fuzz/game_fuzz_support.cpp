/*
 * Puts the process-wide objects that game scenes read into a known state: the Parameters
 * singleton, the sprite frame cache, the search paths and standard output. The functions don't
 * depend on each other, but a scene built before them would see other values. What they set lasts
 * beyond the call, so one round before the first input serves a whole run.
 */
#include "game_fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/parameters.h"
#include "engine/core/ref_ptr.h"
#include "engine/io/file_utils.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/render/texture2d.h"

namespace fuzz_support {

void setScreen(int figureAreaWidth, float layoutScale) {
  Parameters* p = Parameters::getInstance();
  p->visibleWidth = 1480;
  p->visibleHeight = 720;
  p->figureAreaWidth = figureAreaWidth;
  p->layoutScale = layoutScale;
  p->textureScale = layoutScale + layoutScale;
}

void addFixtureFrames(std::initializer_list<const char*> names, float size, float growth) {
  static const engine::RefPtr<engine::Texture2D> atlas(engine::Texture2D::create(256, 256));
  for (const char* name : names) {
    engine::SpriteFrameCache::getInstance().addSpriteFrame(
        engine::SpriteFrame::create(atlas, engine::Rect(0, 0, size, size)), name);
    // With size 20 and growth 2, three names get sides of 20, 22 and 24, all cut from corner 0,0.
    size += growth;
  }
}

std::string useFreshSearchFolder(const char* prefix) {
  std::string pattern = std::string("/tmp/") + prefix + ".XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  engine::FileUtils::getInstance().setSearchPaths({pattern});
  return pattern;
}

void silenceStandardOutput(const char* who) {
  if (!std::freopen("/dev/null", "w", stdout)) std::perror(who);
}

}  // namespace fuzz_support
