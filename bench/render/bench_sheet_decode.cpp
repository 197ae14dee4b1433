// Decoding the launch's largest sprite sheet (the 2048 x 2048 interface sheet) into premultiplied
// pixels, as each of the launch's decoding threads does: file bytes in memory to an Image.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/io/file_utils.h"
#include "engine/render/image.h"

namespace {

void BM_DecodeInterfaceSheet(benchmark::State& state) {
  std::string bytes;
  if (!engine::FileUtils::readWholeFile(GLEBNIK_BAKED_ASSETS "/Shared/GUI/gui1.png", bytes)) {
    state.SkipWithError("the baked interface sheet is missing");
    return;
  }
  const std::vector<uint8_t> data(bytes.begin(), bytes.end());
  for (auto _ : state) {
    engine::Image image;
    benchmark::DoNotOptimize(image.initWithImageData(data));
  }
}

}  // namespace

BENCHMARK(BM_DecodeInterfaceSheet)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
