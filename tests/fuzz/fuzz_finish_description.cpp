// Feeds arbitrary bytes to the finale reader as the text of a character's "Finish.xml", then
// plays the description's full turn on a figure to its end. A fixture atlas holds the frames
// the dictionary names. Besides the sanitizers it checks what the finale relies on: a
// description always has a picture to turn, no frame left empty, a speed that is not 0, a
// positive interval, and the turn leaves the figure on its first picture.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/parameters.h"
#include "engine/actions/action.h"
#include "engine/core/autorelease_pool.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/render/texture2d.h"
#include "finale/finish_reader.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

const std::vector<std::string>& turnNames() {
  static const std::vector<std::string> names = {"t0.png", "t1.png", "t2.png", "gone.png"};
  return names;
}

void setUpOnce() {
  Parameters::getInstance()->language = "FR";
  static const engine::RefPtr<engine::Texture2D> atlas(engine::Texture2D::create(256, 256));
  for (const char* name : {"t0.png", "t1.png", "t2.png", "f0.png", "f1.png", "l0.png", "l1.png"})
    engine::SpriteFrameCache::getInstance().addSpriteFrame(
        engine::SpriteFrame::create(atlas, engine::Rect(0, 0, 40, 40)), name);
  if (!std::freopen("/dev/null", "w", stdout)) std::perror("fuzz_finish_description");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (setUpOnce(), true);
  (void)ready;

  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::unique_ptr<Final360> final360 =
      FinishReader::parse(text, "Fuzz/Finish.xml", turnNames());
  if (final360) {
    check(!final360->turnFrames.empty());
    check(final360->speed != 0);
    check(final360->interval > 0);
    for (const auto* frames :
         {&final360->finishFrames, &final360->turnFrames, &final360->lipsFrames})
      for (const auto& frame : *frames)
        check(frame != nullptr);
    engine::RefPtr<engine::Sprite> figure(engine::Sprite::create());
    engine::RefPtr<engine::ActionInterval> turn(final360->get360Animation(1.0f / 24));
    turn->startWithTarget(figure.get());
    while (!turn->isDone())
      turn->step(1.0f / 60);
    turn->stop();
    check(figure->isFrameDisplayed(final360->turnFrames.front().get()));
  }
  engine::AutoreleasePool::getInstance().clear();
  return 0;
}
