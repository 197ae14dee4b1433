// Decoding the launch's largest sprite sheet (the 2048 x 2048 interface sheet) into premultiplied
// pixels, as each of the launch's decoding threads does. The baked file is stored (rows copied,
// not inflated); the same pixels compressed as an ordinary PNG show what that saves. "FromFile"
// is the whole step the launch takes: the file mapped, decoded into a fresh buffer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/io/file_utils.h"
#include "engine/render/image.h"

namespace {

const char* const kSheet = GLEBNIK_BAKED_ASSETS "/Shared/GUI/gui1.png";

std::vector<uint8_t> bakedBytes(benchmark::State& state) {
  std::string bytes;
  if (!engine::FileUtils::readWholeFile(kSheet, bytes))
    state.SkipWithError("the baked interface sheet is missing");
  return {bytes.begin(), bytes.end()};
}

void BM_DecodeInterfaceSheet(benchmark::State& state) {
  const std::vector<uint8_t> data = bakedBytes(state);
  if (data.empty()) return;
  for (auto _ : state) {
    engine::Image image;
    benchmark::DoNotOptimize(image.initWithImageData(data));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void BM_DecodeInterfaceSheetFromFile(benchmark::State& state) {
  for (auto _ : state) {
    engine::Image image;
    if (!image.initWithImageFile(kSheet)) {
      state.SkipWithError("the baked interface sheet is missing");
      return;
    }
  }
}

// The same pixels as an ordinary compressed PNG, through libpng.
void BM_DecodeInterfaceSheetCompressed(benchmark::State& state) {
  const std::vector<uint8_t> data = bakedBytes(state);
  if (data.empty()) return;
  engine::Image straight;
  if (!straight.initWithImageData(data)) {
    state.SkipWithError("the baked interface sheet does not decode");
    return;
  }
  std::vector<uint8_t> compressed;
  {
    // saveToFile writes an ordinary PNG; the pixels go back to straight alpha on the way.
    const std::string path = "/tmp/bench_sheet_decode_compressed.png";
    if (!straight.saveToFile(path, true)) {
      state.SkipWithError("cannot write the compressed copy");
      return;
    }
    std::string bytes;
    engine::FileUtils::readWholeFile(path, bytes);
    engine::FileUtils::getInstance().removeFile(path);
    compressed.assign(bytes.begin(), bytes.end());
  }
  for (auto _ : state) {
    engine::Image image;
    benchmark::DoNotOptimize(image.initWithImageData(compressed));
  }
}

}  // namespace

BENCHMARK(BM_DecodeInterfaceSheet)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DecodeInterfaceSheetFromFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DecodeInterfaceSheetCompressed)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
