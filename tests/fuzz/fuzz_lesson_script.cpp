// Feeds arbitrary bytes to the lesson-script reader as the text of a character's script, then
// plays the lesson it yields the way the modelling scene does: every group forward, building
// each step's record once, and one group back. A fixture atlas holds the frames the dictionary
// names, so inputs reach the steps' own code and not only the "not loaded" rejections. Besides
// the sanitizers it checks what the scene relies on: every record has an action, a shaping
// record has hands holding its piece, and a move ends on a stop.
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/parameters.h"
#include "engine/core/autorelease_pool.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/render/texture2d.h"
#include "game_fuzz_support.h"
#include "lesson/lesson_script_reader.h"
#include "lesson/player.h"

namespace {

using fuzz_support::check;

void setUpOnce() {
  fuzz_support::setScreen(720, 0.5f);
  fuzz_support::addFixtureFrames({"white.png", "a.png", "b.png", "c.png", "d.png", "e.png"}, 10,
                                 40);
  fuzz_support::silenceStandardOutput("fuzz_lesson_script");
}

void checkRecords(const std::vector<PNode>& records, const Player& player) {
  for (const PNode& record : records) {
    check(record.action != nullptr);
    if (!record.isDisappearance)
      check(record.hands && record.hands->getPartNode() &&
            record.hands->getPartNode()->getChildrenCount() == 1);
  }
  if (!records.empty()) check(!player.steps[player.currentIndex]->autoPlayNext());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (setUpOnce(), true);
  (void)ready;

  const std::string text(reinterpret_cast<const char*>(data), size);
  Player player(LessonScriptReader::parse(text, "Fuzz/Fuzz.xml"));
  while (player.canNext())
    checkRecords(player.playNext(), player);
  if (player.canPrev(false)) checkRecords(player.playPrev(false), player);
  engine::AutoreleasePool::getInstance().clear();
  return 0;
}
