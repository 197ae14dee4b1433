// The character's pitched voice: copying a 3-second mono 22,050 Hz phrase, shifting it by
// +7 semitones and +20 % tempo and writing the result, as the finale does. Reported as times
// faster than real time ("x_realtime"), next to the soundstretch command line tool doing the
// same job on the same file for comparison. Ours writes its result atomically and durably (a
// temporary, fsync of it and of the folder, rename), as every file the game writes; the tool just
// writes; so the CPU columns (ours, and the tool's own "tool_cpu_ms") are worth reading beside the
// wall times.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "audio/sound_stretch.h"
#include "audio/wav_out_file.h"

extern char** environ;

namespace {

constexpr int kRate = 22050;
constexpr double kSeconds = 3.0;

// A folder holding the phrase for the whole run, removed at exit.
struct Workspace {
  Workspace() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "glebnik-pitch-XXXXXX").string();
    if (mkdtemp(pattern.data())) root = pattern;
    phrase = (root / "phrase.wav").string();
    writePhrase();
  }
  ~Workspace() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  // Voice-like: a gliding fundamental with falling harmonics, in syllables of 0.25 s.
  void writePhrase() const {
    std::vector<short> samples(size_t(kSeconds * kRate));
    double phase = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
      const double t = double(i) / kRate;
      const double fundamental = 180 + 60 * std::sin(2 * std::numbers::pi * 0.7 * t);
      phase += 2 * std::numbers::pi * fundamental / kRate;
      double value = 0;
      for (int harmonic = 1; harmonic <= 6; ++harmonic)
        value += std::sin(harmonic * phase) / harmonic;
      const double syllable = std::sin(std::numbers::pi * std::fmod(t, 0.25) / 0.25);
      samples[i] = short(std::lround(9000 * syllable * value));
    }
    WavOutFile out(phrase.c_str(), kRate, 16, 1);
    out.write(samples.data(), int(samples.size()));
    out.close();
  }

  std::string file(const char* name) const { return (root / name).string(); }

  std::filesystem::path root;
  std::string phrase;
};

const Workspace& workspace() {
  static const Workspace instance;
  return instance;
}

void setRealTimeCounter(benchmark::State& state) {
  state.counters["x_realtime"] =
      benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_VoicePitch(benchmark::State& state) {
  const std::string forPitch = workspace().file("characterphraseForPITCH.wav");
  const std::string pitched = workspace().file("characterphrasePITCH.wav");
  SoundStretch* stretch = SoundStretch::sharedSoundStretch();
  for (auto _ : state) {
    std::filesystem::copy_file(workspace().phrase, forPitch,
                               std::filesystem::copy_options::overwrite_existing);
    stretch->setInFileName(forPitch.c_str());
    stretch->setOutFileName(pitched.c_str());
    stretch->setPitchDelta(7);
    stretch->setTempoDelta(20);
    stretch->makeOutFile();
  }
  setRealTimeCounter(state);
}
BENCHMARK(BM_VoicePitch)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same job through the command line tool, started without a shell.
void BM_SoundstretchTool(benchmark::State& state) {
  const std::string out = workspace().file("tool.wav");
  std::string in = workspace().phrase;
  std::string program = "soundstretch";
  std::string pitch = "-pitch=7";
  std::string tempo = "-tempo=20";
  std::string target = out;
  char* argv[] = {program.data(), in.data(), target.data(), pitch.data(), tempo.data(), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  // The tool's own CPU time (its start included), which the benchmark's CPU column, being this
  // process's, does not see.
  double childCpuMs = 0;
  for (auto _ : state) {
    pid_t child = 0;
    int status = 0;
    rusage usage{};
    if (posix_spawnp(&child, "soundstretch", &quiet, nullptr, argv, environ) != 0 ||
        wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      state.SkipWithError("soundstretch could not be run");
      break;
    }
    childCpuMs += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                  (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3;
  }
  posix_spawn_file_actions_destroy(&quiet);
  setRealTimeCounter(state);
  state.counters["tool_cpu_ms"] =
      benchmark::Counter(childCpuMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SoundstretchTool)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
