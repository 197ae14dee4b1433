#include "tools/bake/speech/voices.h"

#include <map>

#include "tools/bake/core/atomic_file.h"
#include "tools/bake/sounds/audio_tools.h"

namespace bake {

namespace fs = std::filesystem;

const std::string* voiceFor(const std::string& language) {
  static const std::map<std::string, std::string> voices = {
      {"EN", "festival:voice_cmu_us_slt_arctic_hts"},
      {"FR", "fr-fr"},
      {"DE", "de"},
      {"RU", "ru"},
      {"CH", "cmn"},
      {"SP", "es"},
      {"IT", "it"},
      {"PT", "pt"},
      {"UA", "uk"},
      {"JP", "ja"},
      {"KR", "ko"},
      {"SE", "sv"},
      {"BR", "pt-br"}};
  auto voice = voices.find(language);
  return voice == voices.end() ? nullptr : &voice->second;
}

void speakPhrase(const std::string& voice, const std::string& text, const std::string& base,
                 BuildContext& build) {
  fs::path textFile = build.scratch() / "text.txt";
  fs::path raw = build.scratch() / "raw.wav";
  writeFileAtomically(textFile, text + "\n");
  if (voice.starts_with("festival:")) {
    build.run(
        {"text2wave", "-eval", "(" + voice.substr(9) + ")", textFile.string(), "-o", raw.string()});
  } else {
    // A little slower and higher than the default: clearer for children.
    build.run({"espeak-ng", "-v", voice, "-s", "145", "-p", "60", "-w", raw.string(), "-f",
               textFile.string()});
  }
  std::string wav = build.outputPath(base + ".wav").string();
  // Trim leading silence, keep a short tail, and bring every phrase to the same level.
  runSox(build, {raw.string()}, wav,
         {"silence", "1", "0.01", "0.5%", "pad", "0", "0.15", "norm", "-1"});
  runLame(build, wav, build.outputPath(base + ".mp3").string());
}

}  // namespace bake
