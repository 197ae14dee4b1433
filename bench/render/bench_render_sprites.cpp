// 2,000 sprites a frame on the headless GL renderer at the window size (1480x720): from one
// atlas (expected: one draw call) and from four atlases, either grouped by atlas in the scene
// (four draw calls) or interleaved (a texture change at every sprite). Reports the director's
// frame time (CPU, the host thread), the renderer's own part of it, and the frame finished on
// the GL (llvmpipe rasterises on its own threads), with draw calls and vertices as counters.
// These draw every frame (the renderer's skipping of unchanged frames is off); the Standing and
// Moving cases compare a still scene and one whose sprite turns every frame, with the skip on
// and off, and count the main thread's CPU per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/sprite_frame.h"
#include "engine/render/egl_context.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/texture2d.h"

namespace {

constexpr int kWidth = 1480, kHeight = 720, kSprites = 2000;

// A 512x512 atlas of 64 frames of 64x64, each a different shade of the atlas colour.
engine::Texture2D* makeAtlas(int seed) {
  std::vector<uint8_t> pixels(512 * 512 * 4);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      uint8_t* p = &pixels[(size_t(y) * 512 + x) * 4];
      p[0] = uint8_t(40 * seed + x / 4);
      p[1] = uint8_t(y / 2);
      p[2] = uint8_t(255 - 50 * seed);
      p[3] = ((x % 64) - 32) * ((x % 64) - 32) + ((y % 64) - 32) * ((y % 64) - 32) < 900 ? 255 : 0;
    }
  return engine::Texture2D::createWithData(pixels.data(), pixels.size(),
                                           engine::PixelFormat::RGBA8888, 512, 512, false);
}

struct Stage {
  std::unique_ptr<engine::EglContext> context;
  std::unique_ptr<engine::GLRenderer> renderer;
  engine::Director* director = nullptr;

  engine::Sprite* first = nullptr;

  bool setUp(int atlases, bool interleaved, bool skipUnchanged = false) {
    std::string error;
    context = engine::EglContext::create(kWidth, kHeight, &error);
    if (!context) return false;
    engine::Director::destroyInstance();
    director = engine::Director::getInstance();
    director->setFixedStep(true);
    director->setWinSize({float(kWidth), float(kHeight)});
    renderer = std::make_unique<engine::GLRenderer>();
    renderer->setFramebuffer(context->getFramebuffer());
    renderer->setFramebufferSize(kWidth, kHeight);
    renderer->setSkipUnchangedFrames(skipUnchanged);
    director->setRenderer(renderer.get());

    std::vector<engine::Texture2D*> textures;
    for (int i = 0; i < atlases; ++i)
      textures.push_back(makeAtlas(i));
    engine::Scene* scene = engine::Scene::create();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(0, kWidth), y(0, kHeight), turn(0, 360);
    for (int i = 0; i < kSprites; ++i) {
      const int atlas = interleaved ? i % atlases : i * atlases / kSprites;
      const int frame = i % 64;
      engine::SpriteFrame* spriteFrame = engine::SpriteFrame::create(
          textures[atlas], engine::Rect(float(frame % 8 * 64), float(frame / 8 * 64), 64, 64));
      engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(spriteFrame);
      sprite->setPosition(x(random), y(random));
      sprite->setRotation(turn(random));
      sprite->setScale(0.5f);
      scene->addChild(sprite);
      if (!first) first = sprite;
    }
    director->runWithScene(scene);
    director->mainLoop();
    renderer->finish();
    return true;
  }

  ~Stage() {
    engine::Director::destroyInstance();
    renderer.reset();
  }
};

void runFrames(benchmark::State& state, int atlases, bool interleaved) {
  Stage stage;
  if (!stage.setUp(atlases, interleaved)) {
    state.SkipWithError("no headless GL context");
    return;
  }
  double renderMs = 0, finishedMs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    stage.director->mainLoop();
    renderMs += stage.renderer->getLastRenderCpuMilliseconds();
    stage.renderer->finish();
    finishedMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  const double frames = double(state.iterations());
  state.counters["draw_calls"] = stage.renderer->getDrawCalls();
  state.counters["vertices"] = stage.renderer->getDrawnVertices();
  state.counters["render_ms"] = renderMs / frames;
  state.counters["finished_frame_ms"] = finishedMs / frames;
}

void BM_Sprites2000OneAtlas(benchmark::State& state) {
  runFrames(state, 1, false);
}
void BM_Sprites2000FourAtlasesGrouped(benchmark::State& state) {
  runFrames(state, 4, false);
}
void BM_Sprites2000FourAtlasesInterleaved(benchmark::State& state) {
  runFrames(state, 4, true);
}

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

// range(0): 1 = skip unchanged frames, 0 = draw every frame.
void runStill(benchmark::State& state, bool moving) {
  Stage stage;
  if (!stage.setUp(1, false, state.range(0) == 1)) {
    state.SkipWithError("no headless GL context");
    return;
  }
  double cpuMs = 0;
  unsigned drawn = 0;
  for (auto _ : state) {
    if (moving) stage.first->setRotation(stage.first->getRotation() + 1.0f);
    const double start = threadCpuMs();
    stage.director->mainLoop();
    cpuMs += threadCpuMs() - start;
    drawn += stage.renderer->didDrawLastFrame();
    stage.renderer->finish();
  }
  const double frames = double(state.iterations());
  state.counters["main_cpu_ms"] = cpuMs / frames;
  state.counters["drawn_share"] = drawn / frames;
}

void BM_StandingScene(benchmark::State& state) {
  runStill(state, false);
}
void BM_MovingScene(benchmark::State& state) {
  runStill(state, true);
}

BENCHMARK(BM_Sprites2000OneAtlas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandingScene)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovingScene)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sprites2000FourAtlasesGrouped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sprites2000FourAtlasesInterleaved)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
