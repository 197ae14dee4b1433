/*
 * Reads a tune from its recipe lines and mixes rendered notes into a loop of 16-bit samples.
 * readTune turns each NOTE/BEATS word into a frequency through noteFrequency and a start beat from
 * its track's running total, then checks those totals against the loop length. mixLoop works in
 * samples, not beats: it adds up parts that its caller has already rendered and placed, scales the
 * sum and picks where the loop starts.
 */
#include "tools/bake/sounds/tune.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/source_lines.h"
#include "tools/bake/sounds/audio_tools.h"

namespace bake {

double noteFrequency(const std::string& name) {
  static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
    throw BakeError("\"" + name + "\" is not a note");
  int semitone = kSemitone[name[0] - 'A'];
  size_t at = 1;
  if (name[at] == '#')
    ++semitone, ++at;
  else if (name[at] == 'b')
    --semitone, ++at;
  // Exactly one digit must be left: for "A#" nothing is, so the length test throws.
  if (at + 1 != name.size() || name[at] < '0' || name[at] > '8')
    throw BakeError("\"" + name + "\" is not a note");
  int octave = name[at] - '0';
  // C#5 gives 12 * 6 + 1 = 73, four semitones above A4 (69), so about 554.4 Hz. Cb4 has semitone
  // -1 and gives 59, the same as B3.
  int midi = 12 * (octave + 1) + semitone;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

Tune readTune(const std::filesystem::path& file) {
  Tune tune;
  std::map<std::string, double> trackBeats;
  for (const auto& [line, where] : readRecipeLines(file)) {
    std::vector<std::string> w = splitWords(line);
    if (w.empty()) continue;
    try {
      if (w[0] == "output" && w.size() == 2) {
        tune.output = w[1];
      } else if (w[0] == "tempo" && w.size() == 2) {
        tune.tempo = std::stod(w[1]);
      } else if (w[0] == "length" && w.size() == 2) {
        tune.lengthBeats = std::stod(w[1]);
      } else if (w[0] == "instrument" && w.size() >= 4) {
        TuneInstrument instrument;
        instrument.gain = std::stod(w[2]);
        instrument.chain.assign(w.begin() + 3, w.end());
        if (instrument.chain[0] != "synth") throw BakeError(where + ": a chain starts with synth");
        tune.instruments[w[1]] = instrument;
      } else if (w[0] == "notes" && w.size() >= 2) {
        if (!tune.instruments.count(w[1])) throw BakeError(where + ": no instrument " + w[1]);
        // A reference into the map, so a later notes line for this track goes on where the
        // previous one ended.
        double& beat = trackBeats[w[1]];
        for (size_t i = 2; i < w.size(); ++i) {
          auto slash = w[i].find('/');
          if (slash == std::string::npos)
            throw BakeError(where + ": \"" + w[i] + "\" lacks /BEATS");
          double beats = std::stod(w[i].substr(slash + 1));
          if (beats <= 0) throw BakeError(where + ": \"" + w[i] + "\" has no length");
          std::string note = w[i].substr(0, slash);
          // A rest stores no note but still moves the beat: C5/1 r/0.5 E5/0.5 puts E5 at beat 1.5.
          if (note != "r") tune.notes.push_back({w[1], noteFrequency(note), beat, beats});
          beat += beats;
        }
      } else {
        throw BakeError(where + ": cannot read \"" + line + "\"");
      }
    } catch (const std::invalid_argument&) {
      throw BakeError(where + ": a number is expected");
    } catch (const BakeError& e) {
      // noteFrequency knows no line, so its messages get their position here; those already
      // beginning with the file's path pass unchanged.
      std::string message = e.what();
      if (message.starts_with(file.string())) throw;
      throw BakeError(where + ": " + message);
    }
  }
  if (tune.output.empty()) throw BakeError(file.string() + ": no output line");
  if (tune.lengthBeats <= 0) throw BakeError(file.string() + ": no length line");
  // The tolerance absorbs rounding: ten notes of 0.1 beats do not sum to exactly 1.
  for (const auto& [track, beats] : trackBeats)
    if (std::abs(beats - tune.lengthBeats) > 1e-6) {
      std::ostringstream message;
      message << file.string() << ": track " << track << " lasts " << beats << " beats, not "
              << tune.lengthBeats;
      throw BakeError(message.str());
    }
  return tune;
}

std::vector<int16_t> mixLoop(const std::vector<PlacedSamples>& parts, size_t total, double peak,
                             size_t searchSamples) {
  if (total == 0) throw BakeError("mixLoop: empty loop");
  std::vector<double> mix(total, 0.0);
  // With total 100, a part starting at 90 writes its eleventh sample to index 0.
  for (const PlacedSamples& part : parts)
    for (size_t i = 0; i < part.samples->size(); ++i)
      mix[(part.start + i) % total] += (*part.samples)[i] * part.gain;
  double loudest = 0;
  for (double v : mix)
    loudest = std::max(loudest, std::abs(v));
  // A silent mix gets scale 0 instead of a division by zero.
  double scale = loudest > 0 ? peak * 32767.0 / loudest : 0;

  // The loop point: among the rising zero crossings in the last searchSamples, the one where
  // the signal is quietest (so even a decoder's gap at the seam stays inaudible).
  size_t bestCut = 0;
  double bestLevel = INFINITY;
  // At least 1, because each step also reads mix[i - 1].
  size_t from = total > searchSamples ? total - searchSamples : 1;
  for (size_t i = from; i < total; ++i) {
    double a = mix[i - 1], b = mix[i];
    if (!(a <= 0 && b >= 0)) continue;
    double level = std::abs(a) + std::abs(b);
    if (level < bestLevel) {
      bestLevel = level;
      bestCut = i;
    }
  }
  // The output starts at mix[bestCut] and ends at mix[bestCut - 1], the two samples of the chosen
  // crossing. Without a crossing bestCut stays 0 and nothing is rotated.
  std::vector<int16_t> out(total);
  for (size_t i = 0; i < total; ++i) {
    double v = std::round(mix[(bestCut + i) % total] * scale);
    out[i] = static_cast<int16_t>(std::clamp(v, -32767.0, 32767.0));
  }
  return out;
}

}  // namespace bake
