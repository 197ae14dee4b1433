#include "tools/bake/characters/speech_phrase.h"

#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/sounds/audio_tools.h"

namespace characters {

std::string speechVoice(const std::string& language) {
  if (language == "EN") return "festival:voice_cmu_us_slt_arctic_hts";
  if (language == "BR") return "pt-br";
  throw bake::BakeError("no narration voice for the language " + language);
}

void speakPhrase(const std::string& language, const std::string& text, const std::string& base,
                 bake::BuildContext& build) {
  std::string voice = speechVoice(language);
  std::filesystem::path textFile = build.scratch() / "text.txt";
  std::filesystem::path raw = build.scratch() / "raw.wav";
  bake::writeFileAtomically(textFile, text + "\n");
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
  bake::runSox(build, {raw.string()}, wav,
               {"silence", "1", "0.01", "0.5%", "pad", "0", "0.15", "norm", "-1"});
  bake::runLame(build, wav, build.outputPath(base + ".mp3").string());
}

}  // namespace characters
