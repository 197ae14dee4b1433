// How fast the offline backend decodes and renders: a minute of overlapping sounds (a looping
// music bed, narration phrases back to back, clicks every half second) driven frame by frame
// through a fixed-step director and written to a WAV file. "x_realtime" is the minute divided
// by the wall time it took.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/audio/offline_audio_backend.h"
#include "engine/core/director.h"

namespace {

// Synthesizes stereo sine WAV files in a temporary folder, then times the offline audio backend on
// them in two ways. Both benchmarks share one Fixture, which owns the folder and removes it on
// destruction. One only asks the engine for durations, with the cache emptied each time; the other
// plays music, phrases and clicks frame by frame and ends the engine inside the timed loop, since
// that is when the mix is rendered and written.
constexpr int RATE = 44100;

void writeWav(const std::string& path, double seconds, double frequency) {
  const uint32_t frames = static_cast<uint32_t>(seconds * RATE);
  std::vector<int16_t> samples;
  for (uint32_t i = 0; i < frames; ++i) {
    const auto value = static_cast<int16_t>(6000 * std::sin(2 * M_PI * frequency * i / RATE));
    samples.push_back(value);
    samples.push_back(value);
  }
  // Emits the lowest byte first, as WAV requires: 44100 (0xAC44) goes out as 44 AC 00 00.
  auto le = [](std::ofstream& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
      out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  std::ofstream out(path, std::ios::binary);
  const uint32_t dataBytes = frames * 4;
  out << "RIFF";
  // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for the
  // data header make 36, plus the samples.
  le(out, 36 + dataBytes, 4);
  out << "WAVEfmt ";
  le(out, 16, 4);
  le(out, 1, 2);
  le(out, 2, 2);
  le(out, RATE, 4);
  le(out, RATE * 4, 4);
  le(out, 4, 2);
  le(out, 16, 2);
  out << "data";
  le(out, dataBytes, 4);
  out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

struct Fixture {
  Fixture() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "glebnik-bench-XXXXXX").string();
    // mkdtemp fills in the X's in place, so it needs the string's writable buffer.
    root = ::mkdtemp(pattern.data());
    music = root + "/music.wav";
    click = root + "/click.wav";
    writeWav(music, 20.0, 220);
    writeWav(click, 0.15, 2000);
    for (int i = 0; i < 6; ++i) {
      phrases.push_back(root + "/phrase" + std::to_string(i) + ".wav");
      // Lengths run from 1.5 to 3.5 s, 15 s for all six.
      writeWav(phrases.back(), 1.5 + 0.4 * i, 300 + 50 * i);
    }
  }
  ~Fixture() { std::filesystem::remove_all(root); }
  std::string root, music, click;
  std::vector<std::string> phrases;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_DecodeFiles(benchmark::State& state) {
  Fixture& f = fixture();
  engine::Director::destroyInstance();
  engine::Director::getInstance()->setFixedStep(true);
  engine::AudioEngine::useBackend(std::make_unique<engine::OfflineAudioBackend>());
  double seconds = 0;
  for (auto _ : state) {
    engine::AudioEngine::uncacheAll();
    // Assigned, not added, so each iteration starts again and ends at 20 + 15 = 35 s; the counter
    // multiplies by the iterations later.
    seconds = engine::AudioEngine::getDuration(f.music);
    for (const std::string& phrase : f.phrases)
      seconds += engine::AudioEngine::getDuration(phrase);
  }
  engine::AudioEngine::end();
  engine::Director::destroyInstance();
  state.counters["audio_seconds_per_s"] =
      benchmark::Counter(seconds * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderOneMinute(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string mix = f.root + "/mix.wav";
  constexpr int FRAMES = 60 * 60;
  for (auto _ : state) {
    engine::Director::destroyInstance();
    engine::Director* director = engine::Director::getInstance();
    director->setFixedStep(true);
    engine::AudioEngine::useBackend(std::make_unique<engine::OfflineAudioBackend>(mix));
    const int music = engine::AudioEngine::play2d(f.music, true, 0.6f);
    size_t nextPhrase = 0;
    // A named std::function lets the finish callback start the next phrase. The callback holds
    // references to this iteration's locals, so the engine must end before they go out of scope.
    std::function<void()> speak = [&] {
      const int id = engine::AudioEngine::play2d(f.phrases[nextPhrase++ % f.phrases.size()]);
      engine::AudioEngine::setFinishCallback(id, [&](int, const std::string&) { speak(); });
    };
    speak();
    for (int frame = 0; frame < FRAMES; ++frame) {
      // Frames 0, 30, 60 and so on: 120 clicks in 3600 frames.
      if (frame % 30 == 0) engine::AudioEngine::play2d(f.click);
      director->mainLoop();
    }
    engine::AudioEngine::stop(music);
    engine::AudioEngine::end();  // renders and writes the minute
  }
  engine::Director::destroyInstance();
  // An iteration taking 0.5 s of wall time would show 120.
  state.counters["x_realtime"] =
      benchmark::Counter(60.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderOneMinute)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
