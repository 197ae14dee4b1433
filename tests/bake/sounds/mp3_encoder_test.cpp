// MP3s made in the baker's process: for every kind of sound the stages make they must be the
// bytes the lame command writes with the same settings (the game's files did not change when
// the command went), also when several are encoded at once; a WAV the encoder cannot take
// fails with its name.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <thread>

#include "support/temp_dir.h"
#include "support/wav_bytes.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/stage.h"
#include "tools/bake/sounds/audio_tools.h"
#include "tools/bake/sounds/mp3_encoder.h"

namespace bake {
namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDir;

std::string commandMp3(const std::string& wav, const TempDir& dir, const std::string& name) {
  BuildContext build(dir.path() / ("cmd-" + name), dir.path() / ("cmd-scratch-" + name));
  std::string mp3 = (dir.path() / (name + "-cmd.mp3")).string();
  build.run(
      {"lame", "--silent", "--noreplaygain", "-q", "2", "--cbr", "-b", "128", "-m", "m", wav, mp3});
  return readFile(mp3);
}

struct Case {
  const char* name;
  std::vector<short> samples;
};

std::vector<short> chirpWithSilence() {
  std::vector<short> out(4410, 0);  // a tenth of a second of silence first, as phrases have
  for (int i = 0; i < 44100 * 2; ++i) {
    double t = i / 44100.0;
    out.push_back(static_cast<short>(9000 * std::sin(2 * M_PI * (200 + 900 * t) * t)));
  }
  return out;
}

TEST(Mp3Encoder, WritesTheBytesOfTheLameCommand) {
  TempDir dir;
  const std::vector<Case> cases = {
      {"tone", wav_bytes::sine(440, 1.0, 44100)},
      {"chirp", chirpWithSilence()},
      {"one-frame", wav_bytes::sine(880, 1152 / 44100.0, 44100)},
      {"a-few-samples", {1000, -1000, 32767}},
      {"silence", std::vector<short>(2205, 0)},
      {"loud", wav_bytes::sine(60, 0.5, 44100, 32767)},
  };
  for (const Case& c : cases) {
    std::string wav =
        dir.write(std::string(c.name) + ".wav", wav_bytes::wav16(1, 44100, c.samples));
    std::string expected = commandMp3(wav, dir, c.name);
    ASSERT_GT(expected.size(), 100u) << c.name;
    EXPECT_TRUE(encodeMp3(c.samples, 44100) == expected) << c.name << ": not the command's bytes";
    // The stages' path: a WAV file in, an MP3 file out.
    BuildContext build(dir.path() / "out", dir.path() / "scratch");
    std::string mp3 = (dir.path() / (std::string(c.name) + ".mp3")).string();
    runLame(build, wav, mp3);
    EXPECT_TRUE(readFile(mp3) == expected) << c.name << ": runLame differs";
  }
}

TEST(Mp3Encoder, EncodersSideBySideGiveTheSameBytes) {
  std::vector<short> samples = chirpWithSilence();
  std::string alone = encodeMp3(samples, 44100);
  std::vector<std::string> together(6);
  std::vector<std::thread> threads;
  for (std::string& out : together)
    threads.emplace_back([&out, &samples] { out = encodeMp3(samples, 44100); });
  for (std::thread& t : threads)
    t.join();
  for (const std::string& out : together)
    EXPECT_TRUE(out == alone);
}

TEST(Mp3Encoder, AWavItCannotTakeFailsWithItsName) {
  TempDir dir;
  BuildContext build(dir.path() / "out", dir.path() / "scratch");
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"stereo.wav", wav_bytes::wav16(2, 44100, wav_bytes::sine(440, 0.1, 44100))},
      {"text.wav", "not a sound at all"},
  };
  for (const auto& [name, bytes] : bad) {
    std::string wav = dir.write(name, bytes);
    std::string mp3 = (dir.path() / (name + ".mp3")).string();
    try {
      runLame(build, wav, mp3);
      ADD_FAILURE() << name << " was encoded";
    } catch (const BakeError& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(mp3)) << name;
  }
}

}  // namespace
}  // namespace bake
