// What the carousel costs a frame while it moves: arrange() (every set and the parallax of every
// card), arrangeChar() (every character of the open set, its turning frame, scale and name), and
// whole director frames of a set move (50 units a frame, actions and scheduler included; nothing
// is drawn here, see the frame stats of the game for the drawing). The baked asset tree is found
// at GLEBNIK_ASSETS, or beside the build.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/parameters.h"
#include "app/screen_metrics.h"
#include "app/texture_loader.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/offline_audio_backend.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/io/file_utils.h"
#include "menus/sets.h"

namespace {

Sets* carousel() {
  static Sets* sets = [] {
    const char* assets = std::getenv("GLEBNIK_ASSETS");
    engine::FileUtils::getInstance().setSearchPaths({assets ? assets : GLEBNIK_BAKED_ASSETS});
    engine::Director* director = engine::Director::getInstance();
    director->setFixedStep(true);
    // The move sounds are mixed offline, as in the game's fixed-step runs.
    engine::AudioEngine::useBackend(std::make_unique<engine::OfflineAudioBackend>());
    const engine::Size size(1480, 720);
    director->setWinSize(size);
    Parameters::getInstance()->setScreenMetrics(computeScreenMetrics(size, size));
    TextureLoader::loadSheet("Shared/GUI/gui0.plist", "Shared/GUI/gui0.png");
    TextureLoader::loadSheet("usa/PIMLOT/HD/-0.plist", "usa/PIMLOT/HD/-0.png");
    // The reader lists the turning frames on standard output, where the results go too.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    engine::Scene* scene = Sets::createScene();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(null);
    close(saved);
    director->runWithScene(scene);
    director->mainLoop();
    auto* layer = dynamic_cast<Sets*>(scene->getChildren().front());
    if (!layer) std::abort();
    return layer;
  }();
  return sets;
}

void arrangeSetRow(benchmark::State& state) {
  Sets* sets = carousel();
  float offset = -1024;
  for (auto _ : state) {
    offset = offset < -4096 ? 0 : offset - 50;
    sets->setOffset = offset;
    sets->arrange();
  }
}
BENCHMARK(arrangeSetRow)->Unit(benchmark::kMicrosecond);

void arrangeCharacterRow(benchmark::State& state) {
  Sets* sets = carousel();
  sets->currentSet = sets->ownSet;
  const auto own = static_cast<size_t>(sets->ownSet);
  float offset = 0;
  for (auto _ : state) {
    offset = offset < sets->charOffsetMin[own] ? 0 : offset - 50;
    sets->charOffset[own] = offset;
    sets->arrangeChar();
  }
  sets->currentSet = sets->ownSet;
  sets->setOffset = -static_cast<float>(sets->ownSet) * 1024;
  sets->arrange();
}
BENCHMARK(arrangeCharacterRow)->Unit(benchmark::kMicrosecond);

// Director frames with the set row moving from one end to the other and back.
void movingFrame(benchmark::State& state) {
  Sets* sets = carousel();
  engine::Director* director = engine::Director::getInstance();
  bool right = true;
  for (auto _ : state) {
    if (sets->mode == Sets::SET_REST) {
      sets->shift(right ? -static_cast<float>(sets->setCount() - 1) * 1024 : 0);
      right = !right;
    }
    director->mainLoop();
  }
}
BENCHMARK(movingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
