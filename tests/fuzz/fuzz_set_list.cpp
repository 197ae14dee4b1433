// Feeds arbitrary bytes to the carousel as the text of "Sets.xml" (written to a folder of its
// own, found through the search paths as in the game) and builds the whole carousel from it:
// the title set, the sets, their cards and character rows. Then it moves the set row across
// every set and opens and scrolls the own set's character row, as touches would. A fixture
// atlas holds the frames the dictionary names, so inputs reach the characters and not only the
// "not in the carousel atlases" lines. Besides the sanitizers it checks what the carousel relies
// on: the own and current sets are valid indices, every character points at a card of its set,
// a set with characters has its offsets in order, and the turning frame shown is one of its own.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/parameters.h"
#include "engine/core/autorelease_pool.h"
#include "engine/core/director.h"
#include "engine/core/ref_ptr.h"
#include "engine/io/file_utils.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/render/texture2d.h"
#include "game_fuzz_support.h"
#include "menus/paralax_sprite.h"
#include "menus/sets.h"

namespace {

using fuzz_support::check;

std::string folder;

void setUpOnce() {
  fuzz_support::setScreen(740, 0.46875f);
  folder = fuzz_support::useFreshSearchFolder("fuzz_set_list");
  fuzz_support::addFixtureFrames({"a.png", "a_b.png", "t0.png", "t1.png", "t2.png", "i0.png"}, 20);
  // The reader lists every turning frame and names every missing one.
  fuzz_support::silenceStandardOutput("fuzz_set_list");
}

void checkRows(const Sets& sets) {
  const int n = sets.setCount();
  check(n >= 1);
  check(sets.ownSet >= 0 && sets.ownSet < n);
  check(sets.currentSet >= 0 && sets.currentSet < n);
  for (int s = 0; s < n; ++s) {
    const auto& animals = sets.characters[static_cast<size_t>(s)];
    for (const MenuAnimal& animal : animals)
      check(animal.cardIndex >= 0 &&
            animal.cardIndex < static_cast<int>(sets.sets[static_cast<size_t>(s)].sprites.size()));
    if (!animals.empty())
      check(sets.charOffsetMin[static_cast<size_t>(s)] <=
            sets.charOffsetMax[static_cast<size_t>(s)]);
  }
}

void checkTurnFrames(const Sets& sets) {
  const auto& animals = sets.characters[static_cast<size_t>(sets.currentSet)];
  for (int k = 0; k < static_cast<int>(animals.size()); ++k) {
    ParalaxSprite* card = sets.characterCard(sets.currentSet, k);
    if (card->turnFrames.empty()) continue;
    bool known = false;
    for (const auto& frame : card->turnFrames)
      known = known || frame.get() == card->getTurnSprite()->getSpriteFrame();
    check(known);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (setUpOnce(), true);
  (void)ready;
  {
    std::ofstream out(folder + "/Sets.xml", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  {
    engine::RefPtr<Sets> sets(Sets::create());
    if (sets) {
      checkRows(*sets);
      // The set row across every set and past both ends, as drags and swipes move it.
      for (int i = -1; i <= sets->setCount(); ++i) {
        sets->setOffset = -static_cast<float>(i) * 1024 + 100;
        sets->arrange();
        sets->onFinishRotate();
        checkRows(*sets);
      }
      sets->setOffset = -static_cast<float>(sets->ownSet) * 1024;
      sets->onFinishRotate();
      sets->selectCurrentSet();
      sets->mode = Sets::CHAR_REST;
      const auto own = static_cast<size_t>(sets->ownSet);
      for (float offset : {0.0f, -341.0f, -682.0f, 5000.0f, -1.0e6f}) {
        sets->charOffset[own] = offset;
        sets->arrangeChar();
        sets->onFinishRotateChar();
        checkTurnFrames(*sets);
      }
      sets->swipeLeft();
      sets->swipeRight();
      sets->closeCurrentSet();
    }
  }
  engine::AutoreleasePool::getInstance().clear();
  return 0;
}
