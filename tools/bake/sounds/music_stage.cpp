// Music from tunes (tune.h): every distinct note is synthesised once with sox, the baker
// sequences and mixes them into a seamless loop, and lame encodes it.
#include <cmath>
#include <cstdio>
#include <map>

#include "tools/bake/core/bake_error.h"
#include "tools/bake/sounds/audio_tools.h"
#include "tools/bake/sounds/tune.h"

namespace bake {

namespace fs = std::filesystem;

namespace {

// Four decimals, so 440 becomes 440.0000. The text serves both as a sox argument and as part of
// the note key, so notes that agree to this precision share one sound.
std::string formatNumber(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

std::vector<std::string> noteChain(const TuneInstrument& instrument, double frequency,
                                   double seconds) {
  std::vector<std::string> chain;
  // Each word is copied because the placeholders are replaced in place; the instrument's chain
  // stays reusable for the next note.
  for (std::string word : instrument.chain) {
    for (auto [key, value] :
         {std::pair<std::string, std::string>{"{freq}", formatNumber(frequency)},
          {"{dur}", formatNumber(seconds)}}) {
      // Repeats until the word holds no more of this placeholder: 0:{dur} at half a second becomes
      // 0:0.5000. The inserted number contains no braces, so the search comes to an end.
      for (size_t at = word.find(key); at != std::string::npos; at = word.find(key))
        word.replace(at, key.size(), value);
    }
    chain.push_back(word);
  }
  return chain;
}

// Works in two passes over the notes: the first renders each distinct sound, the second places the
// sounds on the time line. keys has one entry per note, so the second pass finds its sound by
// index.
void buildTune(const Tune& tune, BuildContext& context) {
  std::map<std::string, std::vector<int16_t>> rendered;  // note key → samples
  std::vector<PlacedSamples> parts;
  std::vector<std::string> keys;
  for (const TuneNote& note : tune.notes) {
    double seconds = note.beats * tune.secondsPerBeat();
    // The gain is left out of the key, as it is applied when the note is placed; only what changes
    // the sox command counts.
    std::string key =
        note.instrument + "|" + formatNumber(note.frequency) + "|" + formatNumber(seconds);
    keys.push_back(key);
    if (rendered.count(key)) continue;
    std::string file =
        (context.scratch() / ("note" + std::to_string(rendered.size()) + ".wav")).string();
    runSox(context, {"-n"}, file,
           noteChain(tune.instruments.at(note.instrument), note.frequency, seconds));
    rendered[key] = readWavSamples(file);
  }
  for (size_t i = 0; i < tune.notes.size(); ++i) {
    const TuneNote& note = tune.notes[i];
    // Each start is computed from the beginning of the tune, so rounding errors do not add up:
    // beat 3 at 0.5 seconds per beat is 1.5 * 44100 = 66150.
    size_t start =
        static_cast<size_t>(std::llround(note.startBeat * tune.secondsPerBeat() * kSampleRate));
    // Points into rendered instead of copying the samples, so the map must stay alive and
    // unchanged until mixLoop has run.
    parts.push_back({&rendered.at(keys[i]), start, tune.instruments.at(note.instrument).gain});
  }
  size_t total =
      static_cast<size_t>(std::llround(tune.lengthBeats * tune.secondsPerBeat() * kSampleRate));
  // The last argument comes to 882 samples, 20 ms at this rate.
  std::vector<int16_t> loop = mixLoop(parts, total, 0.89, kSampleRate / 50);
  std::string wav = (context.scratch() / "loop.wav").string();
  FILE* file = std::fopen(wav.c_str(), "wb");
  std::string bytes = encodeWav(loop, kSampleRate);
  bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a failed write; its result counts
  // because buffered bytes may be written only then.
  if (file) ok = std::fclose(file) == 0 && ok;
  if (!ok) throw BakeError("cannot write " + wav);
  // A .wav output gets the encoded bytes directly; any other name gets an MP3, which runLame makes
  // from the scratch file.
  if (tune.output.ends_with(".wav")) {
    context.writeOutput(tune.output, bytes);
  } else {
    runLame(context, wav, context.outputPath(tune.output).string());
  }
}

class MusicStage : public Stage {
 public:
  std::string name() const override { return "music"; }
  int version() const override { return 1; }

  std::vector<Product> plan(const PlanContext& context) override {
    std::vector<Product> products;
    for (const fs::path& file : context.sourceFiles("sounds", {".tune"})) {
      // Read while planning because the output name is written in the tune itself. The build gets
      // a copy and does not read the file again.
      Tune tune = readTune(file);
      Product p;
      p.id = "music:" + tune.output;
      p.inputs = {file};
      p.outputs = {tune.output};
      p.build = [tune](BuildContext& build) { buildTune(tune, build); };
      products.push_back(std::move(p));
    }
    return products;
  }
};

}  // namespace

std::unique_ptr<Stage> makeMusicStage() {
  return std::make_unique<MusicStage>();
}

}  // namespace bake
