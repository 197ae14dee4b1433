// Feeds arbitrary bytes to the 360 view as the text of a character's "360.xml", then uses the
// view the way the modelling scene does: adds its nodes to a layer, turns through frames (the
// input's own numbers among the indices), flies the parts in and out to the end, and destroys
// the view. A fixture atlas holds the frames the dictionary names, so inputs reach the parts
// and call-outs and not only the "not in the loaded atlases" lines. Besides the sanitizers it
// checks what the scene relies on: the frame shown is in range and the only one visible, and
// destroying the view takes every node it handed out off the layer.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/parameters.h"
#include "engine/actions/action.h"
#include "engine/core/autorelease_pool.h"
#include "engine/core/layer.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/render/texture2d.h"
#include "finale/figure360.h"
#include "game_fuzz_support.h"
#include "lesson/current_animal_config.h"

namespace {

using fuzz_support::check;

void setUpOnce() {
  fuzz_support::setScreen(720, 0.5f);
  fuzz_support::addFixtureFrames({"a.png", "b.png", "c.png", "p0.png", "p1.png"}, 40);
  // No "Fuzz/Finish.xml" is found: the view goes on without a finale.
  CurrentAnimalConfig::create("Fuzz", "d9487a", {0.5f, 0.5f}, {400, 600}, 0, 0);
  fuzz_support::silenceStandardOutput("fuzz_mode360_description");
}

// Runs an action to its end, or for a long while if the file made it endless.
void runOut(engine::FiniteTimeAction* action, engine::Node* target) {
  if (!action) return;
  engine::RefPtr<engine::FiniteTimeAction> keep(action);
  action->startWithTarget(target);
  for (int i = 0; i < 64 && !action->isDone(); ++i)
    action->step(0.25f);
  action->stop();
}

void checkShown(const Figure360& view) {
  const int count = static_cast<int>(view.getFrames().size());
  check(view.getCurrentFrame() >= 0 && view.getCurrentFrame() < count);
  int visible = 0;
  for (const auto& frame : view.getFrames())
    visible += frame->isVisible();
  check(visible == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (setUpOnce(), true);
  (void)ready;

  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::RefPtr<engine::Layer> layer(engine::Layer::create());
  {
    Figure360 view(text, "Fuzz/360.xml");
    for (engine::Node* node : view.getNodes())
      layer->addChild(node);
    if (view.canShow()) {
      int fromInput = 0;
      std::memcpy(&fromInput, data, size < sizeof fromInput ? size : sizeof fromInput);
      for (int index : {0, 1, -1, 37, fromInput}) {
        view.showWithIndex(index);
        checkShown(view);
      }
    }
    view.showWithIndex(5);
    runOut(view.prepare360(view.getParts().empty() ? ""
                                                   : view.getParts()[0]->getFrame()->getPartName()),
           layer.get());
    runOut(view.cancel360("Fuzz"), layer.get());
    view.cancelShowing();
    check(view.getCurrentFrame() == 0);
  }
  check(layer->getChildrenCount() == 0);
  layer.reset();
  engine::AutoreleasePool::getInstance().clear();
  return 0;
}
