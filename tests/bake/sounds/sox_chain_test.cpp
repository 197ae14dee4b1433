// sox's effect chains through libsox in the baker's process: the bytes of the sox command with
// the same effects and options, for the narration's leveling of both synthesisers' waves (other
// rates than the output's, a trimmed start, a padded end), for chains whose options run into
// the next effect's name, and with several chains running at once. What libsox refuses fails
// with one line naming it, and writes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <thread>

#include "support/temp_dir.h"
#include "support/wav_bytes.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/spawn.h"
#include "tools/bake/sounds/audio_tools.h"
#include "tools/bake/sounds/sox_chain.h"

namespace bake {
namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDir;

// Cuts the start until the sound stays above 0.5% for 0.01 s, adds nothing in front and 0.15 s of
// quiet at the end, then raises the peak to -1 dB.
const std::vector<std::string> kLeveling = {"silence", "1",    "0.01", "0.5%", "pad",
                                            "0",       "0.15", "norm", "-1"};

// Runs the real sox for the bytes to compare with. -D turns dither off and -R keeps random numbers
// repeatable, so two runs can match. sox reads options by position: those before the output name
// shape the output, and effects have to follow it.
std::string commandBytes(const std::string& input, const std::vector<std::string>& effects,
                         const TempDir& dir, const std::string& name) {
  std::string out = dir.file(name + "-command.wav");
  std::vector<std::string> argv = {"sox", "-R", "-D", "-V1", input, "-r",  "44100",
                                   "-c",  "1",  "-b", "16",  "-t",  "wav", out};
  argv.insert(argv.end(), effects.begin(), effects.end());
  runProgram(argv);
  return readFile(out);
}

// Quiet, then a voice-like sound, then quiet again.
std::vector<short> spokenLike(int rate, double seconds) {
  // A fifth of a second of silence in front, 4410 samples at 22050 Hz, gives the leveling
  // something to cut. The envelope is 0 at both ends of the voice, so it swells and fades without
  // a click.
  std::vector<short> out(size_t(rate / 5), 0);
  for (int i = 0; i < int(rate * seconds); ++i) {
    double t = double(i) / rate;
    double envelope = std::sin(M_PI * t / seconds);
    out.push_back(short(7000 * envelope * std::sin(2 * M_PI * (140 + 60 * std::sin(9 * t)) * t)));
  }
  out.insert(out.end(), size_t(rate / 3), 0);
  return out;
}

struct Case {
  const char* name;
  std::string wav;  // the input file's bytes
  std::vector<std::string> effects;
};

// The rates lie below, at and above the output's 44100 Hz. The stereo case also needs mixing down
// to one channel, and the one without effects still needs its rate changed.
std::vector<Case> cases() {
  return {
      {"espeak-rate", wav_bytes::wav16(1, 22050, spokenLike(22050, 1.3)), kLeveling},
      {"festival-rate", wav_bytes::wav16(1, 48000, spokenLike(48000, 0.8)), kLeveling},
      {"output-rate", wav_bytes::wav16(1, 44100, spokenLike(44100, 0.5)), kLeveling},
      {"stereo-in", wav_bytes::wav16(2, 16000, spokenLike(16000, 0.6)), kLeveling},
      {"no-effects", wav_bytes::wav16(1, 22050, spokenLike(22050, 0.2)), {}},
      {"loud-and-faded",
       wav_bytes::wav16(1, 44100, wav_bytes::sine(300, 0.7, 44100, 32000)),
       {"fade", "q", "0.1", "0.7", "0.3", "gain", "-3", "norm", "-2"}},
  };
}

TEST(SoxChain, WritesTheBytesOfTheSoxCommand) {
  TempDir dir;
  for (const Case& c : cases()) {
    std::string input = dir.write(std::string(c.name) + ".wav", c.wav);
    std::string expected = commandBytes(input, c.effects, dir, c.name);
    // A plain WAV header takes 44 bytes, so more than that means the command wrote samples and the
    // comparison is not between two empty sounds.
    ASSERT_GT(expected.size(), 44u) << c.name;
    std::string out = dir.file(std::string(c.name) + "-chain.wav");
    runSoxChain(input, out, c.effects);
    EXPECT_TRUE(readFile(out) == expected) << c.name << ": not the command's bytes";
  }
}

TEST(SoxChain, ChainsSideBySideGiveTheSameBytes) {
  TempDir dir;
  std::vector<Case> all = cases();
  std::vector<std::string> inputs, expected;
  for (const Case& c : all) {
    inputs.push_back(dir.write(std::string(c.name) + ".wav", c.wav));
    // The command's bytes are made one after another before any thread starts, so only the chains
    // under test run at once.
    expected.push_back(commandBytes(inputs.back(), c.effects, dir, c.name));
  }
  std::vector<std::thread> threads;
  // Twice as many threads as cases, so each case also runs beside itself: with 6 cases, threads 1
  // and 7 both take case 1. The size is fixed before the threads start, as each writes to its own
  // element.
  std::vector<std::string> got(all.size() * 2);
  for (size_t t = 0; t < got.size(); ++t)
    threads.emplace_back([&, t] {
      size_t i = t % all.size();
      std::string out = dir.file("side-" + std::to_string(t) + ".wav");
      runSoxChain(inputs[i], out, all[i].effects);
      got[t] = readFile(out);
    });
  for (std::thread& thread : threads)
    thread.join();
  for (size_t t = 0; t < got.size(); ++t)
    EXPECT_TRUE(got[t] == expected[t % all.size()]) << all[t % all.size()].name;
}

TEST(SoxChain, WhatLibsoxRefusesFailsWithOneLine) {
  TempDir dir;
  std::string good = dir.write("good.wav", wav_bytes::wav16(1, 22050, spokenLike(22050, 0.3)));
  std::string bad = dir.write("bad.wav", "RIFF and nothing a sound file has");
  // Each row ends with the word the message must contain: the file's name when the input cannot be
  // read, the effect's name when the effect is unknown or its options make no sense.
  const std::vector<std::tuple<std::string, std::vector<std::string>, std::string>> failures = {
      {bad, kLeveling, "bad.wav"},
      {dir.file("missing.wav"), kLeveling, "missing.wav"},
      {good, {"wobble", "3"}, "wobble"},
      {good, {"silence", "one", "two"}, "silence"},
  };
  for (const auto& [input, effects, named] : failures) {
    std::string out = dir.file("out.wav");
    try {
      runSoxChain(input, out, effects);
      // Unlike FAIL, this does not leave the test, so the remaining rows still run.
      ADD_FAILURE() << named << " went through";
    } catch (const BakeError& e) {
      std::string message = e.what();
      EXPECT_NE(message.find(named), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
    // The rows share one output name, so a file left behind by one would fail the later ones too.
    EXPECT_FALSE(fs::exists(out)) << named;
  }
}

}  // namespace
}  // namespace bake
