// The modelling scene with a real character (Bunny, from the baked assets) on the headless GL
// renderer at 1480 x 720: every frame of its lesson with the hands playing, step after step, and
// the 360 view being turned. Reports the main thread's CPU per frame (the director's update and
// the renderer's submission of draw commands, not llvmpipe's own rasteriser threads), the
// renderer's share of it, and the draw calls per frame (mean and largest).
//   GLEBNIK_BENCH_ASSETS=build/dev/assets build/release/bench/modelling/bench_modelling
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

#include "app/lesson_opener.h"
#include "app/parameters.h"
#include "app/screen_metrics.h"
#include "app/texture_loader.h"
#include "audio/audio_constructor.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/offline_audio_backend.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/render/egl_context.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/shader_cache.h"
#include "lesson/current_animal_config.h"
#include "modelling/clay.h"

namespace {

constexpr int kWidth = 1480, kHeight = 720;

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

struct Stage {
  std::unique_ptr<engine::EglContext> context;
  std::unique_ptr<engine::GLRenderer> renderer;
  engine::Director* director = nullptr;
  Clay* clay = nullptr;
  std::filesystem::path writable;

  bool setUp() {
    std::string error;
    context = engine::EglContext::create(kWidth, kHeight, &error);
    if (!context) return false;
    writable = std::filesystem::temp_directory_path() / "bench_modelling";
    std::filesystem::create_directories(writable);
    engine::FileUtils& files = engine::FileUtils::getInstance();
    // This build's baked tree, or another one (a dev build's) named by GLEBNIK_BENCH_ASSETS.
    const char* assets = std::getenv("GLEBNIK_BENCH_ASSETS");
    files.setSearchPaths({assets ? assets : GLEBNIK_BAKED_ASSETS});
    files.setWritablePath(writable.string());
    engine::SettingsStore::getInstance().setFilePath((writable / "settings.json").string());
    engine::AudioEngine::useBackend(std::make_unique<engine::OfflineAudioBackend>());

    engine::Director::destroyInstance();
    director = engine::Director::getInstance();
    director->setFixedStep(true);
    const engine::Size size(kWidth, kHeight);
    director->setWinSize(size);
    renderer = std::make_unique<engine::GLRenderer>();
    renderer->setFramebuffer(context->getFramebuffer());
    renderer->setFramebufferSize(kWidth, kHeight);
    director->setRenderer(renderer.get());
    Parameters* p = Parameters::getInstance();
    p->setScreenMetrics(computeScreenMetrics(size, size));

    // What the launch loads: the shared sheets and the progress bar's program.
    TextureLoader::loadSheet("Shared/GUI/gui0.plist", "Shared/GUI/gui0.png");
    TextureLoader::loadSheet("Shared/GUI/gui1.plist", "Shared/GUI/gui1.png");
    if (engine::GLProgram* program = engine::GLProgram::createWithFilenames(
            "Shared/Shaders/Shader_Default.vsh",
            "Shared/Shaders/Shader_LinearGradientProgressBar.fsh")) {
      program->link();
      engine::ShaderCache::getInstance().addGLProgram(program, "ShaderLinearGradientProgressBar");
    }
    LessonOpener::prepareCharacter("Bunny");
    engine::Scene* scene = Clay::createScene();
    clay = dynamic_cast<Clay*>(scene->getChildren().back());
    director->runWithScene(scene);
    director->mainLoop();
    renderer->finish();
    return clay != nullptr;
  }

  ~Stage() {
    engine::Director::destroyInstance();
    renderer.reset();
    engine::AudioEngine::end();
    CurrentAnimalConfig::destroyInstance();
    std::filesystem::remove_all(writable);
  }
};

struct Totals {
  double cpuMs = 0, renderMs = 0, drawCalls = 0;
  unsigned mostDrawCalls = 0;
  void add(const Stage& stage, double cpu) {
    cpuMs += cpu;
    renderMs += stage.renderer->getLastRenderCpuMilliseconds();
    drawCalls += stage.renderer->getDrawCalls();
    mostDrawCalls = std::max(mostDrawCalls, stage.renderer->getDrawCalls());
  }
  void report(benchmark::State& state) const {
    const double frames = double(state.iterations());
    state.counters["main_cpu_ms"] = cpuMs / frames;
    state.counters["render_cpu_ms"] = renderMs / frames;
    state.counters["draw_calls"] = drawCalls / frames;
    state.counters["draw_calls_max"] = mostDrawCalls;
  }
};

// Every frame of the lesson as a child plays it: each step to its end, then the next one (and
// back to the first after the last), so the hands, the cross-fades and the flights all count.
void BM_LessonWithHandsPlaying(benchmark::State& state) {
  Stage stage;
  if (!stage.setUp()) {
    state.SkipWithError("no headless GL context or no baked Bunny");
    return;
  }
  Totals totals;
  for (auto _ : state) {
    if (!stage.clay->isStepPlaying()) {
      // After the last step the lesson starts over rather than leaving for the final scene.
      if (!stage.clay->getPlayer().canNext()) stage.clay->getPlayer().currentIndex = -1;
      stage.clay->playNext();
    }
    const double start = threadCpuMs();
    stage.director->mainLoop();
    totals.add(stage, threadCpuMs() - start);
    stage.renderer->finish();
  }
  totals.report(state);
}

// The 360 view held open and turned by one picture a frame.
void BM_Mode360Turning(benchmark::State& state) {
  Stage stage;
  if (!stage.setUp()) {
    state.SkipWithError("no headless GL context or no baked Bunny");
    return;
  }
  const engine::Vec2 start(kWidth * 0.75f, kHeight * 0.5f);
  stage.clay->prepareForPrepare360(start);
  for (int i = 0; i < 120; ++i)
    stage.director->mainLoop();  // the parts have flown in
  Totals totals;
  float x = start.x;
  for (auto _ : state) {
    x += 160.0f / 46;  // one picture
    stage.clay->move360({x, start.y});
    const double begin = threadCpuMs();
    stage.director->mainLoop();
    totals.add(stage, threadCpuMs() - begin);
    stage.renderer->finish();
  }
  totals.report(state);
}

BENCHMARK(BM_LessonWithHandsPlaying)->Unit(benchmark::kMillisecond)->Iterations(3000);
BENCHMARK(BM_Mode360Turning)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
