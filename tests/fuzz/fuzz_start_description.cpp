// Feeds arbitrary bytes to the clay colours scene as the text of a character's "Start.xml"
// (written to a folder of its own, found through the search paths as in the game), builds the
// scene from it and uses it: every ball's formula is made and given up, the entry and exit run
// to their end. A fixture atlas holds the frames the dictionary names. Besides the sanitizers
// it checks what the scene relies on: the scene always has a START button and a configuration
// for the lesson, its balls are the description's in order with the keys without a formula
// turned into -1, and an unreadable description gives no balls at all.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/parameters.h"
#include "engine/actions/action.h"
#include "engine/actions/action_manager.h"
#include "engine/core/autorelease_pool.h"
#include "engine/core/director.h"
#include "engine/core/ref_ptr.h"
#include "engine/io/file_utils.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/render/texture2d.h"
#include "game_fuzz_support.h"
#include "lesson/current_animal_config.h"
#include "menus/start.h"
#include "menus/start_config.h"

namespace {

using fuzz_support::check;

std::string folder;

void setUpOnce() {
  fuzz_support::setScreen(740, 0.46875f);
  folder = fuzz_support::useFreshSearchFolder("fuzz_start");
  std::filesystem::create_directories(folder + "/Fuzz");
  fuzz_support::addFixtureFrames(
      {"fig.png", "ball.png", "ball_1Y.png", "ball_2R.png", "ball_3C.png", "ball_4B.png",
       "ball_5W.png", "plus.png", "ravno.png"},
      20);
  fuzz_support::silenceStandardOutput("fuzz_start_description");
}

void runOut(engine::Node* node) {
  for (int i = 0; i < 40 && node->getNumberOfRunningActions() > 0; ++i)
    engine::Director::getInstance()->getActionManager().update(0.25f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (setUpOnce(), true);
  (void)ready;
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(folder + "/Fuzz/Start.xml", std::ios::binary | std::ios::trunc);
    out << text;
  }
  StartConfig config;
  const bool readable = StartConfig::parse(text, "EN", config);
  {
    engine::RefPtr<Start> start(Start::create("Fuzz"));
    check(start != nullptr);
    check(start->getStartButton() != nullptr);
    check(CurrentAnimalConfig::instance != nullptr);
    const std::vector<ClayColor>& clays = start->getClays();
    check(clays.size() == (readable ? config.clays.size() : 0u));
    for (size_t i = 0; i < clays.size(); ++i) {
      check(clays[i].key == config.clays[i].key);
      check(clays[i].key != 0 && clays[i].key != 3 && clays[i].key != 18);
      engine::Layer* formula = clays[i].getFormulaLayer();
      check(formula->getChildrenCount() == (ClayColor::formulaFor(clays[i].key).empty()
                                                ? 0u
                                                : 2 * ClayColor::formulaFor(clays[i].key).size()));
      formula->release();
    }
    start->viewDidLoad();
    runOut(start.get());
  }
  CurrentAnimalConfig::destroyInstance();
  engine::AutoreleasePool::getInstance().clear();
  return 0;
}
