// Tunes: note names, the loop mixer (overhangs wrap, the seam lands on a quiet zero crossing)
// and the checks of a tune file.
#include <gtest/gtest.h>

#include <cmath>

#include "support/temp_dir.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/sounds/tune.h"

namespace {

TEST(Tune, NoteNamesGiveEqualTemperedFrequencies) {
  struct Case {
    const char* note;
    double hz;
  } cases[] = {{"A4", 440.0},    {"A3", 220.0},    {"C4", 261.626},
               {"C#5", 554.365}, {"Eb3", 155.563}, {"G2", 97.999}};
  for (const Case& c : cases)
    EXPECT_NEAR(bake::noteFrequency(c.note), c.hz, 0.01) << c.note;
  // Each name breaks one thing: a letter past G, no octave (twice, once after a sharp), a small
  // letter, octave 9, and an octave of two digits.
  for (const char* bad : {"H4", "C", "C#", "c4", "A9", "C44"})
    EXPECT_THROW(bake::noteFrequency(bad), bake::BakeError) << bad;
}

TEST(Tune, OverhangsWrapToTheStart) {
  std::vector<int16_t> note(6, 1000);
  // Starts 2 samples before the end of a 10-sample loop: 4 samples wrap around.
  auto loop = bake::mixLoop({{&note, 8, 1.0}}, 10, 1.0, 0);
  // The note fills samples 8 and 9, then 0 to 3. Its 1000s come out as 32767 because the mix is
  // scaled until its loudest sample meets the peak argument, here 1.0 of full scale.
  std::vector<int16_t> expected = {32767, 32767, 32767, 32767, 0, 0, 0, 0, 32767, 32767};
  EXPECT_EQ(loop, expected);
}

TEST(Tune, TheSeamLandsOnAQuietRisingZeroCrossing) {
  const size_t total = 4410;
  std::vector<int16_t> tone(total);
  // Ten whole periods of 441 samples fit the loop, so the tone itself repeats without a jump. The
  // phase of 0.7 makes it start at about 6440, or 10550 once levelled, so an unmoved seam would
  // fail the bound of 600. Near zero the levelled tone climbs about 233 a sample, which leaves
  // room for a crossing that falls between samples.
  for (size_t i = 0; i < total; ++i)
    tone[i] = static_cast<int16_t>(10000 * std::sin(2 * M_PI * 10 * i / total + 0.7));
  auto loop = bake::mixLoop({{&tone, 0, 1.0}}, total, 0.5, 500);
  ASSERT_EQ(loop.size(), total);
  EXPECT_LT(std::abs(loop.front()), 600);
  EXPECT_LT(std::abs(loop.back()), 600);
  // On repeat the front sample plays right after the back one, so front >= back means the wave
  // rises there.
  EXPECT_GE(loop.front(), loop.back()) << "rising across the seam";
  int peak = 0;
  for (int16_t s : loop)
    peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_NEAR(peak, 0.5 * 32767, 2);
}

TEST(Tune, TracksMustFillTheLength) {
  testing_support::TempDir dir;
  std::string head =
      "output M/x.mp3\ntempo 120\nlength 4\ninstrument a 1 synth {dur} sine {freq}\n";
  // The second line for the same instrument carries on where the first stopped: 1 + 1 + 2 beats
  // fill the length of 4. The rest takes its beat but adds no note, hence two notes, with E4 at
  // beat 2.
  auto good = bake::readTune(dir.write("good.tune", head + "notes a C4/1 r/1\nnotes a E4/2\n"));
  EXPECT_EQ(good.notes.size(), 2u);
  EXPECT_DOUBLE_EQ(good.notes[1].startBeat, 2.0);
  EXPECT_THROW(bake::readTune(dir.write("short.tune", head + "notes a C4/3\n")), bake::BakeError);
  // This track and the next do fill four beats, so what is left to refuse is the undeclared
  // instrument b, then the note name X4.
  EXPECT_THROW(bake::readTune(dir.write("who.tune", head + "notes b C4/4\n")), bake::BakeError);
  EXPECT_THROW(bake::readTune(dir.write("bad.tune", head + "notes a X4/4\n")), bake::BakeError);
}

}  // namespace
