// What headless frame pacing costs: 1,000 half-size sprites, one of them turning, drawn every
// frame on the headless GL renderer at the window size (1480x720), as a fixed-step run draws
// them. One iteration is 30 frames (half a second of game time) and then glFinish, so every
// case pays for all the drawing it submitted. range(0) is the pacing: 0 none (the frames queue
// in llvmpipe, as before the pacer), 1 or 2 frames in flight on fences, -1 glFinish after every
// frame (as with --frame-stats). Counters: wall and main-thread CPU per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/host/frame_pacer.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/sprite_frame.h"
#include "engine/render/egl_context.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/texture2d.h"

namespace {

constexpr int kWidth = 1480, kHeight = 720, kSprites = 1000, kFramesPerIteration = 30;

engine::Texture2D* makeAtlas() {
  std::vector<uint8_t> pixels(256 * 256 * 4);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      uint8_t* p = &pixels[(size_t(y) * 256 + x) * 4];
      p[0] = uint8_t(x);
      p[1] = uint8_t(y);
      p[2] = 160;
      p[3] = ((x % 64) - 32) * ((x % 64) - 32) + ((y % 64) - 32) * ((y % 64) - 32) < 900 ? 255 : 0;
    }
  return engine::Texture2D::createWithData(pixels.data(), pixels.size(),
                                           engine::PixelFormat::RGBA8888, 256, 256, false);
}

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

void BM_PacedFrames(benchmark::State& state) {
  const int pacing = static_cast<int>(state.range(0));
  std::string error;
  auto context = engine::EglContext::create(kWidth, kHeight, &error);
  if (!context) {
    state.SkipWithError(("no headless GL context: " + error).c_str());
    return;
  }
  engine::Director::destroyInstance();
  engine::Director* director = engine::Director::getInstance();
  director->setFixedStep(true);
  director->setWinSize({float(kWidth), float(kHeight)});
  auto renderer = std::make_unique<engine::GLRenderer>();
  renderer->setFramebuffer(context->getFramebuffer());
  renderer->setFramebufferSize(kWidth, kHeight);
  director->setRenderer(renderer.get());
  engine::Texture2D* atlas = makeAtlas();
  engine::Scene* scene = engine::Scene::create();
  std::mt19937 random(7);
  std::uniform_real_distribution<float> x(0, kWidth), y(0, kHeight), turn(0, 360);
  engine::Sprite* turning = nullptr;
  for (int i = 0; i < kSprites; ++i) {
    const int frame = i % 16;
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(engine::SpriteFrame::create(
        atlas, engine::Rect(float(frame % 4 * 64), float(frame / 4 * 64), 64, 64)));
    sprite->setPosition(x(random), y(random));
    sprite->setRotation(turn(random));
    sprite->setScale(0.5f);
    scene->addChild(sprite);
    if (!turning) turning = sprite;
  }
  director->runWithScene(scene);
  director->mainLoop();
  renderer->finish();

  std::unique_ptr<engine::FramePacer> pacer;
  if (pacing == -1)
    pacer = std::make_unique<engine::FramePacer>(1, engine::FramePacer::Wait::Finish);
  else if (pacing > 0)
    pacer = std::make_unique<engine::FramePacer>(pacing, engine::FramePacer::Wait::Fence);
  double cpuMs = 0, wallMs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuMs();
    for (int frame = 0; frame < kFramesPerIteration; ++frame) {
      turning->setRotation(turning->getRotation() + 1.0f);
      director->mainLoop();
      if (pacer) pacer->frameSubmitted();
    }
    renderer->finish();
    cpuMs += threadCpuMs() - cpuStart;
    wallMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  const double frames = double(state.iterations()) * kFramesPerIteration;
  state.counters["wall_ms_per_frame"] = wallMs / frames;
  state.counters["main_cpu_ms_per_frame"] = cpuMs / frames;
  pacer.reset();
  engine::Director::destroyInstance();
  renderer.reset();
}

BENCHMARK(BM_PacedFrames)->Arg(0)->Arg(1)->Arg(2)->Arg(-1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
