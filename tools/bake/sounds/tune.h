// A tune: instruments (sox synthesis chains with {freq} and {dur} placeholders) and tracks of
// notes, read from assets/sounds/music/*.tune and mixed into one seamless loop:
//
//   output SOUND_DESIGN/DOZ_song.mp3
//   tempo 120                         beats per minute
//   length 64                         beats; every track must fill exactly this many
//   instrument lead 0.8 synth {dur} pluck {freq} fade q 0.002 {dur} 0.05
//                                     name, gain, then the sox chain of one note
//   notes lead C5/1 E5/0.5 r/0.5 …    NOTE/BEATS (NOTE: A-G, # or b, octave; r = rest),
//                                     several lines per track add up in order
//
// Mixing wraps around: a note ringing past the end continues at the start, so the loop has
// no seam; the loop point is then moved to a quiet zero crossing (mixTune).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace bake {

struct TuneNote {
  std::string instrument;
  double frequency = 0;  // Hz
  double startBeat = 0;
  double beats = 0;
};

struct TuneInstrument {
  double gain = 1;
  std::vector<std::string> chain;  // with {freq} and {dur}
};

struct Tune {
  std::string output;
  double tempo = 120;
  double lengthBeats = 0;
  std::map<std::string, TuneInstrument> instruments;
  std::vector<TuneNote> notes;  // rests left out

  double secondsPerBeat() const { return 60.0 / tempo; }
};

// "A4" → 440, "C#5", "Eb3"…; throws BakeError for anything else.
double noteFrequency(const std::string& name);
Tune readTune(const std::filesystem::path& file);

// Mixes rendered notes (samples per distinct note key) into a loop of exactly `totalSamples`,
// wrapping overhangs to the start, normalised to `peak` of full scale, then rotated by at most
// `searchSamples` so that the loop starts and ends on the quietest zero crossing near the end.
struct PlacedSamples {
  const std::vector<int16_t>* samples = nullptr;
  size_t start = 0;
  double gain = 1;
};
std::vector<int16_t> mixLoop(const std::vector<PlacedSamples>& parts, size_t totalSamples,
                             double peak, size_t searchSamples);

}  // namespace bake
