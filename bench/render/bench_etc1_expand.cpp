// The intro's 2048 x 2048 ETC1 atlas decoded on the CPU into RGBA, as a software rasterizer is
// given it (the threads of decodeEtc1ToRGBA), against one thread of the plain decoder.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/formats/etc1.h"
#include "engine/io/file_utils.h"
#include "engine/render/etc1_expand.h"

namespace {

const char* const kIntro = GLEBNIK_BAKED_ASSETS "/Intro/HD/intro.pkm";
constexpr size_t kPkmHeader = 16;

std::string introBlocks(benchmark::State& state) {
  std::string bytes;
  if (!engine::FileUtils::readWholeFile(kIntro, bytes) || bytes.size() <= kPkmHeader)
    state.SkipWithError("the baked intro atlas is missing");
  return bytes;
}

void BM_DecodeIntroToRGBA(benchmark::State& state) {
  const std::string bytes = introBlocks(state);
  if (bytes.empty()) return;
  const auto* blocks = reinterpret_cast<const uint8_t*>(bytes.data()) + kPkmHeader;
  for (auto _ : state)
    benchmark::DoNotOptimize(engine::decodeEtc1ToRGBA(blocks, 2048, 2048));
}

void BM_DecodeIntroToRGBOneThread(benchmark::State& state) {
  const std::string bytes = introBlocks(state);
  if (bytes.empty()) return;
  const auto* blocks = reinterpret_cast<const uint8_t*>(bytes.data()) + kPkmHeader;
  for (auto _ : state)
    benchmark::DoNotOptimize(engine::etc1::decodeToRGB(blocks, 2048, 2048));
}

}  // namespace

BENCHMARK(BM_DecodeIntroToRGBA)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeIntroToRGBOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
