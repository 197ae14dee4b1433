// Narration from text: assets/speech/<LANG>.tsv holds NAME<TAB>TEXT lines; each becomes the
// voice source <LANG>/<NAME>.wav (mono 16-bit PCM, the form the pitched-voice reader takes) and
// the narration <LANG>/<NAME>.mp3.
//
// English is spoken by festival with the HTS voice "cmu_us_slt_arctic_hts"; every other
// language by espeak-ng with the voice in kVoices. Both synthesise deterministically.
#include <map>

#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/source_lines.h"
#include "tools/bake/sounds/audio_tools.h"

namespace bake {

namespace fs = std::filesystem;

namespace {

const std::map<std::string, std::string> kVoices = {{"EN", "festival:voice_cmu_us_slt_arctic_hts"},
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

void speak(const std::string& voice, const std::string& text, BuildContext& context) {
  fs::path textFile = context.scratch() / "text.txt";
  fs::path raw = context.scratch() / "raw.wav";
  writeFileAtomically(textFile, text + "\n");
  if (voice.starts_with("festival:")) {
    context.run(
        {"text2wave", "-eval", "(" + voice.substr(9) + ")", textFile.string(), "-o", raw.string()});
  } else {
    // A little slower and higher than the default: clearer for children.
    context.run({"espeak-ng", "-v", voice, "-s", "145", "-p", "60", "-w", raw.string(), "-f",
                 textFile.string()});
  }
}

void buildPhrase(const std::string& voice, const std::string& text, const std::string& base,
                 BuildContext& context) {
  speak(voice, text, context);
  std::string wav = context.outputPath(base + ".wav").string();
  // Trim leading silence, keep a short tail, and bring every phrase to the same level.
  runSox(context, {(context.scratch() / "raw.wav").string()}, wav,
         {"silence", "1", "0.01", "0.5%", "pad", "0", "0.15", "norm", "-1"});
  runLame(context, wav, context.outputPath(base + ".mp3").string());
}

class SpeechStage : public Stage {
 public:
  std::string name() const override { return "speech"; }
  int version() const override { return 1; }

  std::vector<Product> plan(const PlanContext& context) override {
    std::vector<Product> products;
    for (const fs::path& file : context.sourceFiles("speech", {".tsv"})) {
      std::string language = file.stem().string();
      auto voice = kVoices.find(language);
      if (voice == kVoices.end())
        throw BakeError(file.string() + ": no voice for the language " + language);
      for (const auto& [line, where] : readTableLines(file)) {
        auto tab = line.find('\t');
        if (tab == std::string::npos || tab == 0 || tab + 1 == line.size())
          throw BakeError(where + ": expected NAME<TAB>TEXT");
        std::string name = line.substr(0, tab), text = line.substr(tab + 1);
        if (name.find('/') != std::string::npos || name.starts_with("."))
          throw BakeError(where + ": \"" + name + "\" is not a file name");
        std::string base = language + "/" + name;
        Product p;
        p.id = "speech:" + base;
        p.params = voice->second + "\n" + text;  // only this line matters, not the whole file
        p.outputs = {base + ".wav", base + ".mp3"};
        std::string v = voice->second;
        p.build = [v, text, base](BuildContext& build) { buildPhrase(v, text, base, build); };
        products.push_back(std::move(p));
      }
    }
    return products;
  }
};

}  // namespace

std::unique_ptr<Stage> makeSpeechStage() {
  return std::make_unique<SpeechStage>();
}

}  // namespace bake
