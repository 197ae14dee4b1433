// The intro's ETC1 atlas (4096 x 2048) decoded on the CPU into RGBA, as a software rasterizer is
// given it (decodeEtc1ToRGBA on the shared worker pool), against one thread of the plain decoder.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/formats/etc1.h"
#include "engine/io/file_utils.h"
#include "engine/render/etc1_expand.h"

namespace {

const char* const kIntro = GLEBNIK_BAKED_ASSETS "/Intro/HD/intro.pkm";
constexpr size_t kPkmHeader = 16;

// The PKM file; its encoded size (big-endian at bytes 8 and 10) in width and height.
std::string introBlocks(benchmark::State& state, int& width, int& height) {
  std::string bytes;
  if (!engine::FileUtils::readWholeFile(kIntro, bytes) || bytes.size() <= kPkmHeader) {
    state.SkipWithError("the baked intro atlas is missing");
    return {};
  }
  const auto* header = reinterpret_cast<const uint8_t*>(bytes.data());
  width = header[8] << 8 | header[9];
  height = header[10] << 8 | header[11];
  if (bytes.size() < kPkmHeader + size_t(width / 4) * size_t(height / 4) * 8) {
    state.SkipWithError("the baked intro atlas is cut short");
    return {};
  }
  return bytes;
}

void BM_DecodeIntroToRGBA(benchmark::State& state) {
  int width = 0, height = 0;
  const std::string bytes = introBlocks(state, width, height);
  if (bytes.empty()) return;
  const auto* blocks = reinterpret_cast<const uint8_t*>(bytes.data()) + kPkmHeader;
  for (auto _ : state)
    benchmark::DoNotOptimize(engine::decodeEtc1ToRGBA(blocks, width, height));
}

void BM_DecodeIntroToRGBOneThread(benchmark::State& state) {
  int width = 0, height = 0;
  const std::string bytes = introBlocks(state, width, height);
  if (bytes.empty()) return;
  const auto* blocks = reinterpret_cast<const uint8_t*>(bytes.data()) + kPkmHeader;
  for (auto _ : state)
    benchmark::DoNotOptimize(engine::etc1::decodeToRGB(blocks, width, height));
}

}  // namespace

BENCHMARK(BM_DecodeIntroToRGBA)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeIntroToRGBOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
