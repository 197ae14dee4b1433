// The pitched voice: settings clamping, what reaches the output file (length, pitch, format),
// and what happens when names are missing or the files fail.
#include "audio/sound_stretch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "raised_message.h"
#include "support/temp_dir.h"
#include "support/wav_bytes.h"
#include "wav_contents.h"

using namespace wav_bytes;
using testing_support::readFile;

namespace {

constexpr uint32_t kRate = 22050;

// Upward zero crossings per sample over the middle half, away from the processor's ramps.
double crossingRate(const std::vector<short>& samples) {
  const size_t from = samples.size() / 4;
  const size_t to = samples.size() * 3 / 4;
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) ++crossings;
  }
  // Per sample, so signals of different length compare directly: 440 Hz at 22050 Hz gives about
  // 440 / 22050 = 0.01995. An empty signal gives 0 / 0, a NaN that fails the near checks, so lost
  // output cannot pass.
  return double(crossings) / double(to - from);
}

double rms(const std::vector<short>& samples) {
  double sum = 0;
  for (short value : samples)
    sum += double(value) * value;
  return std::sqrt(sum / double(samples.size()));
}

// Directory order is unspecified, so comparing the whole result with a list is reliable only while
// at most one name is expected.
std::vector<std::string> filesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

class SoundStretchTest : public ::testing::Test {
 protected:
  // Runs a fresh processor over the input with the given deltas.
  WavContents stretch(const std::string& in, float tempo, float pitch, float rate = 0) {
    SoundStretch processor;
    processor.setInFileName(in.c_str());
    processor.setOutFileName(output.c_str());
    processor.setTempoDelta(tempo);
    processor.setPitchDelta(pitch);
    processor.setRateDelta(rate);
    processor.makeOutFile();
    EXPECT_TRUE(processor.getFilesOpen());
    return readWavFile(output);
  }

  // The order of these members matters: `output` and `input` are built from `dir`, and `input`
  // also from `tone`, so both must be declared after what they use.
  testing_support::TempDir dir;
  std::string output = dir.file("out.wav");
  std::vector<short> tone = sine(440, 2.0, kRate);
  std::string input = dir.write("in.wav", wav16(1, kRate, tone));
};

TEST(SoundStretchSettings, ClampsEachDeltaToItsRange) {
  struct Case {
    void (SoundStretch::*set)(float);
    float (SoundStretch::*get)() const;
    float value;
    float stored;
  };
  // Pitch is held to -60..60, tempo and rate to -95..5000, and values inside come back unchanged.
  // NaN compares false with both bounds, so a clamp made of comparisons alone could let it
  // through; it has to be stored as 0.
  const Case cases[] = {
      {&SoundStretch::setPitchDelta, &SoundStretch::getPitchDelta, 72, 60},
      {&SoundStretch::setPitchDelta, &SoundStretch::getPitchDelta, -61, -60},
      {&SoundStretch::setPitchDelta, &SoundStretch::getPitchDelta, 60, 60},
      {&SoundStretch::setPitchDelta, &SoundStretch::getPitchDelta, -3.5f, -3.5f},
      {&SoundStretch::setTempoDelta, &SoundStretch::getTempoDelta, -100, -95},
      {&SoundStretch::setTempoDelta, &SoundStretch::getTempoDelta, 5001, 5000},
      {&SoundStretch::setTempoDelta, &SoundStretch::getTempoDelta, 20, 20},
      {&SoundStretch::setRateDelta, &SoundStretch::getRateDelta, -95.5f, -95},
      {&SoundStretch::setRateDelta, &SoundStretch::getRateDelta, 1e9f, 5000},
      {&SoundStretch::setRateDelta, &SoundStretch::getRateDelta, 4999, 4999},
      {&SoundStretch::setPitchDelta, &SoundStretch::getPitchDelta, NAN, 0},
      {&SoundStretch::setTempoDelta, &SoundStretch::getTempoDelta, NAN, 0},
  };
  for (const Case& c : cases) {
    SoundStretch processor;
    (processor.*c.set)(c.value);
    // Exact equality works here: each expected value is a whole or half number, which a float
    // holds without rounding.
    EXPECT_EQ((processor.*c.get)(), c.stored) << "value " << c.value;
  }
}

TEST_F(SoundStretchTest, TempoDeltaChangesTheLength) {
  struct Case {
    float tempo;
    float rate;
    double lengthRatio;
  };
  // +10 % tempo plays in 1/1.1 of the time, about 9 % shorter; rate changes length as well.
  const Case cases[] = {{10, 0, 1 / 1.1}, {-20, 0, 1 / 0.8}, {100, 0, 0.5}, {0, 100, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tempo " << c.tempo << " rate " << c.rate);
    const WavContents out = stretch(input, c.tempo, 0, c.rate);
    const double ratio = double(out.samples.size()) / double(tone.size());
    // The tolerance is a share of the input length: for two seconds at 22050 Hz, 0.005 is about
    // 220 samples, around an expected 44100 / 1.1 = 40091 for +10 %.
    EXPECT_NEAR(ratio, c.lengthRatio, 0.005);
  }
}

TEST_F(SoundStretchTest, NoChangeKeepsLengthAndPitchWithinTheLatency) {
  const WavContents out = stretch(input, 0, 0);
  EXPECT_EQ(out.channels, 1);
  EXPECT_EQ(out.bits, 16);
  EXPECT_EQ(out.sampleRate, kRate);
  // The processor's flush trims its latency padding; allow a few milliseconds of it, far less
  // than one 2048-sample buffer, whose loss would be a fault.
  EXPECT_NEAR(double(out.samples.size()), double(tone.size()), 256);
  EXPECT_NEAR(crossingRate(out.samples) / crossingRate(tone), 1.0, 0.01);
  // Catches a wrong scale in the conversion to and from the processor's float samples.
  EXPECT_NEAR(rms(out.samples) / rms(tone), 1.0, 0.05);
}

TEST_F(SoundStretchTest, PitchDeltaMovesTheFrequency) {
  struct Case {
    float pitch;
    double frequencyRatio;
  };
  // Pitch is in semitones, so the ratio is 2^(pitch / 12): 12 gives 2, -12 gives 0.5 and 7 gives
  // about 1.4983.
  const Case cases[] = {{12, 2.0}, {-12, 0.5}, {7, 1.4983}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch);
    const WavContents out = stretch(input, 0, c.pitch);
    // Two per cent of the expected ratio, 0.04 at 2.0 but 0.01 at 0.5, is well below one semitone,
    // which is about 6 %.
    EXPECT_NEAR(crossingRate(out.samples) / crossingRate(tone), c.frequencyRatio,
                0.02 * c.frequencyRatio);
    // The length must stay while the pitch moves; plain resampling an octave up would halve it.
    EXPECT_NEAR(double(out.samples.size()) / double(tone.size()), 1.0, 0.005);
  }
}

TEST_F(SoundStretchTest, OutputKeepsTheInputFormat) {
  struct Case {
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
  };
  const Case cases[] = {{1, 22050, 16}, {2, 44100, 16}, {1, 11025, 8}, {3, 8000, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.channels << " ch " << c.rate << " Hz " << c.bits << " bit");
    const std::vector<short> wave = sine(300, 0.5, c.rate);
    std::string data;
    for (short value : wave) {
      // Each channel at its own loudness, so that channels mixed up in processing show.
      for (int ch = 0; ch < c.channels; ++ch) {
        // With 3 channels the factors are 1/3, 2/3 and 1. The product is an int, so even 32767 * 3
        // does not overflow before the division.
        const short scaled = short(value * (ch + 1) / c.channels);
        // 8-bit WAV samples are unsigned with silence at 128, so -32768 becomes 0 and 32767
        // becomes 127 + 128 = 255.
        data += c.bits == 16 ? u16(uint16_t(scaled)) : std::string(1, char(scaled / 256 + 128));
      }
    }
    const std::string in =
        dir.write("format.wav",
                  riff(chunk("fmt ", pcmFormat(c.channels, c.rate, c.bits)) + chunk("data", data)));
    const WavContents out = stretch(in, 10, 3);
    EXPECT_EQ(out.channels, c.channels);
    EXPECT_EQ(out.sampleRate, c.rate);
    EXPECT_EQ(out.bits, c.bits);
    // Sample i belongs to channel i % channels, which the split below can rely on only if the
    // output ends on a whole frame.
    ASSERT_EQ(out.samples.size() % c.channels, 0u);
    std::vector<std::vector<short>> channels(c.channels);
    for (size_t i = 0; i < out.samples.size(); ++i)
      channels[i % c.channels].push_back(out.samples[i]);
    for (int ch = 0; ch < c.channels; ++ch) {
      // The closest loudness steps are 1/3 apart, far more than 0.05, so swapped or blended
      // channels fail.
      EXPECT_NEAR(rms(channels[ch]) / rms(wave), double(ch + 1) / c.channels, 0.05)
          << "channel " << ch;
    }
    // `wave` holds one channel, while the output interleaves them all, hence the factor.
    EXPECT_NEAR(double(out.samples.size()) / double(wave.size() * c.channels), 1 / 1.1, 0.01);
  }
}

TEST_F(SoundStretchTest, WritesNothingWithoutBothNames) {
  struct Case {
    const char* in;
    const char* out;
  };
  const std::string out = output;
  const Case cases[] = {{nullptr, nullptr},
                        {input.c_str(), nullptr},
                        {nullptr, out.c_str()},
                        {"", out.c_str()},
                        {input.c_str(), ""}};
  for (const Case& c : cases) {
    SoundStretch processor;
    // Null stands for a setter that is not called at all; an empty name is a case of its own.
    if (c.in) processor.setInFileName(c.in);
    if (c.out) processor.setOutFileName(c.out);
    processor.makeOutFile();
    EXPECT_FALSE(processor.getFilesOpen());
  }
  // Only the fixture's input may be left, which rules out an empty output as well as a forgotten
  // temporary.
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"in.wav"});
}

TEST_F(SoundStretchTest, ProcessingInPlaceKeepsAReadableResult) {
  // The reference run has to come first, because the in-place run replaces the input it needs.
  const WavContents out = stretch(input, 10, 12);
  const std::string processed = readFile(output);
  std::filesystem::remove(output);
  // stretch() writes to and reads back from `output`, so this makes both names one file. The first
  // result was removed above so that the final listing holds a single name.
  output = input;
  const WavContents inPlace = stretch(input, 10, 12);
  // Equal bytes show that the input was not overwritten while it was still being read.
  EXPECT_EQ(readFile(input), processed);
  EXPECT_EQ(inPlace.samples, out.samples);
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"in.wav"});
}

TEST_F(SoundStretchTest, ReaderErrorsPropagateAndLeaveTheOutputAsItWas) {
  struct Case {
    const char* name;
    std::string bytes;  // empty: the input does not exist
    std::string message;
  };
  const std::string missing = dir.file("missing.wav");
  const std::string data = chunk("data", samples16(tone));
  const Case cases[] = {
      {"missing input", "", "Error : Unable to open file \"" + missing + "\" for reading."},
      {"zero channels", riff(chunk("fmt ", format(0, kRate, 16, 2)) + data),
       "Input file is corrupt or not a WAV file"},
      {"sample rate zero", riff(chunk("fmt ", format(1, 0, 16, 2)) + data),
       "Input file is corrupt or not a WAV file"},
      {"24-bit samples", riff(chunk("fmt ", pcmFormat(1, kRate, 24)) + data),
       "\nOnly 8/16 bit sample WAV files supported in integer compilation. Can't open WAV file "
       "with 24 bit sample format. "},
      {"more channels than the processor takes",
       riff(chunk("fmt ", pcmFormat(17, kRate, 16)) + data), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = c.bytes.empty() ? missing : dir.write("bad.wav", c.bytes);
    for (bool outputExists : {false, true}) {
      if (outputExists) dir.write("out.wav", "previous voice");
      SoundStretch processor;
      processor.setInFileName(in.c_str());
      processor.setOutFileName(output.c_str());
      const std::string raised = raisedMessage([&] { processor.makeOutFile(); });
      // An empty expected message means that any runtime error will do; raisedMessage returns this
      // marker when there was none.
      if (c.message.empty()) {
        EXPECT_NE(raised, "(nothing raised)");
      } else {
        EXPECT_EQ(raised, c.message);
      }
      if (outputExists) {
        EXPECT_EQ(readFile(output), "previous voice");
      } else {
        EXPECT_FALSE(std::filesystem::exists(output));
      }
      // Removing a file that does not exist is no error, so this also suits the round without an
      // output and gives the next round a clean start.
      std::filesystem::remove(output);
      for (const std::string& name : filesIn(dir.path())) {
        // The trailing dot makes this match names that extend the output's name, not "out.wav"
        // itself.
        EXPECT_EQ(name.find("out.wav."), std::string::npos) << "temporary left: " << name;
      }
    }
    std::filesystem::remove(dir.file("bad.wav"));
  }
}

TEST_F(SoundStretchTest, AnUnwritableOutputRaisesTheWriterMessage) {
  SoundStretch processor;
  const std::string unreachable = dir.file("no/folder/out.wav");
  processor.setInFileName(input.c_str());
  processor.setOutFileName(unreachable.c_str());
  // The input is valid, so the failure comes from the missing folders, and the message must name
  // the requested path rather than a temporary one.
  EXPECT_EQ(raisedMessage([&] { processor.makeOutFile(); }),
            "Error : Unable to open file \"" + unreachable + "\" for writing.");
}

}  // namespace
