// How long the clay renderer takes for the pictures the bake makes most of: a 512 x 512
// figure (on one core and on all of them), a single loose piece, a ball of the colours scene
// and a frame of the logo intro; and rays traced in fours against one at a time.
#include <benchmark/benchmark.h>

#include "tools/bake/clay/clay_balls.h"
#include "tools/bake/clay/figure_text.h"
#include "tools/bake/clay/logo_intro.h"
#include "tools/bake/clay/render.h"

namespace {

// A bird of eleven pieces: about the size of a lesson's finished figure.
const char* kBird =
    "piece egg color=light_blue at=0,0.5,0 radii=0.45,0.5,0.42 egg=0.1\n"
    "piece ball color=light_blue at=0,1.15,0.05 radius=0.32 group=head blend=0.06\n"
    "piece cone color=orange at=0,1.12,0.42 rot=90,0,0 height=0.25 radius=0.09 tip=0.02 "
    "group=head blend=0.02\n"
    "piece ball color=white at=0.12,1.25,0.3 radius=0.075 group=head blend=0.01\n"
    "piece ball color=white at=-0.12,1.25,0.3 radius=0.075 group=head blend=0.01\n"
    "piece ball color=black at=0.125,1.255,0.365 radius=0.035 group=head blend=0.005\n"
    "piece ball color=black at=-0.125,1.255,0.365 radius=0.035 group=head blend=0.005\n"
    "piece teardrop color=blue at=0.45,0.55,0 rot=0,0,-30 length=0.55 radius=0.17 tip=0.03 "
    "scale=1,1,0.5 group=wing_l blend=0.03\n"
    "piece teardrop color=blue at=-0.45,0.55,0 rot=0,0,30 length=0.55 radius=0.17 tip=0.03 "
    "scale=1,1,0.5 group=wing_r blend=0.03\n"
    "piece disc color=pink at=0,0.7,0.38 rot=75,0,0 radius=0.16 thickness=0.05 blend=0.02\n"
    "piece twist color=yellow color2=red at=0,0.35,-0.45 rot=60,0,0 length=0.5 radius=0.08 "
    "turns=1.5 blend=0.03\n";

void renderFigure(benchmark::State& state) {
  clay::Figure bird = clay::parseFigureText(kBird, "bird").figure;
  clay::View view = clay::framing(bird, 512, 512);
  view.yaw = 30;
  clay::RenderOptions options;
  options.threads = static_cast<int>(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(clay::render(bird, view, clay::Pose{}, options));
}
BENCHMARK(renderFigure)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same figure and the logo's last frame on one core, rays in fours against one at a time
// (the same bytes; the difference is what marching side by side saves).
void renderFigureRays(benchmark::State& state) {
  clay::Figure bird = clay::parseFigureText(kBird, "bird").figure;
  clay::View view = clay::framing(bird, 512, 512);
  view.yaw = 30;
  clay::RenderOptions options;
  options.threads = 1;
  options.fourRays = state.range(0) == 4;
  for (auto _ : state)
    benchmark::DoNotOptimize(clay::render(bird, view, clay::Pose{}, options));
}
BENCHMARK(renderFigureRays)->ArgName("rays")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void renderLogoRays(benchmark::State& state) {
  clay::LogoIntro intro =
      clay::makeLogoIntro(clay::readFigureFile(GLEBNIK_SOURCE_DIR "/assets/clay/logo.clay").figure);
  clay::RenderOptions options;
  options.threads = 1;
  options.fourRays = state.range(0) == 4;
  for (auto _ : state)
    benchmark::DoNotOptimize(clay::renderLogoFrame(intro, clay::kLogoFrames - 1, options));
}
BENCHMARK(renderLogoRays)->ArgName("rays")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void renderPiece(benchmark::State& state) {
  clay::Figure roll =
      clay::parseFigureText(
          "piece sausage color=green at=0,0.2,0 rot=0,20,90 length=1.5 radius=0.2\n", "roll")
          .figure;
  clay::View view = clay::framing(roll, 256, 256);
  clay::RenderOptions options;
  options.threads = 1;
  for (auto _ : state)
    benchmark::DoNotOptimize(clay::render(roll, view, clay::Pose{}, options));
}
BENCHMARK(renderPiece)->Unit(benchmark::kMillisecond);

void renderBall(benchmark::State& state) {
  clay::RenderOptions options;
  options.threads = 1;
  for (auto _ : state)
    benchmark::DoNotOptimize(clay::renderClayBall("red", clay::kBallSize, options));
}
BENCHMARK(renderBall)->Unit(benchmark::kMillisecond);

void renderLogoFrame(benchmark::State& state) {
  clay::LogoIntro intro =
      clay::makeLogoIntro(clay::readFigureFile(GLEBNIK_SOURCE_DIR "/assets/clay/logo.clay").figure);
  clay::RenderOptions options;
  options.threads = 1;
  for (auto _ : state)
    benchmark::DoNotOptimize(clay::renderLogoFrame(intro, clay::kLogoFrames - 1, options));
}
BENCHMARK(renderLogoFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
