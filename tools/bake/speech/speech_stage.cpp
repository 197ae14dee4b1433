// Narration from text: assets/speech/<LANG>.tsv holds NAME<TAB>TEXT lines; each becomes the
// narration <LANG>/<NAME>.mp3. None of them is a pitched voice, so no .wav is kept.
//
// The voices and the way a phrase is spoken are tools/bake/speech/voices.h. A phrase is a
// product of its own, except for a voice that speaks in batches (festival): the file's phrases
// of such a voice are one product, spoken in one run.
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/source_lines.h"
#include "tools/bake/speech/voices.h"

namespace bake {

namespace fs = std::filesystem;

namespace {

class SpeechStage : public Stage {
 public:
  std::string name() const override { return "speech"; }
  int version() const override { return 1; }

  std::vector<Product> plan(const PlanContext& context) override {
    std::vector<Product> products;
    for (const fs::path& file : context.sourceFiles("speech", {".tsv"})) {
      std::string language = file.stem().string();
      const std::string* voice = voiceFor(language);
      if (!voice) throw BakeError(file.string() + ": no voice for the language " + language);
      std::vector<Phrase> batch;  // a voice that starts slowly: the file's phrases together
      for (const auto& [line, where] : readTableLines(file)) {
        auto tab = line.find('\t');
        if (tab == std::string::npos || tab == 0 || tab + 1 == line.size())
          throw BakeError(where + ": expected NAME<TAB>TEXT");
        std::string name = line.substr(0, tab), text = line.substr(tab + 1);
        if (name.find('/') != std::string::npos || name.starts_with("."))
          throw BakeError(where + ": \"" + name + "\" is not a file name");
        std::string base = language + "/" + name;
        if (speaksInBatches(*voice)) {
          batch.push_back({text, base, false});
          continue;
        }
        Product p;
        p.id = "speech:" + base;
        p.params = *voice + "\n" + text;  // only this line matters, not the whole file
        p.outputs = {base + ".mp3"};
        std::string v = *voice;
        p.build = [v, text, base](BuildContext& build) {
          speakPhrase(v, Phrase{text, base, false}, build);
        };
        products.push_back(std::move(p));
      }
      if (batch.empty()) continue;
      Product p;
      p.id = "speech:" + language;
      p.params = *voice;  // only the phrases matter, not the rest of the file
      for (const Phrase& phrase : batch) {
        p.params += "\n" + phrase.base + "\t" + phrase.text;
        p.outputs.push_back(phrase.base + ".mp3");
      }
      std::string v = *voice;
      p.build = [v, batch](BuildContext& build) { speakPhrases(v, batch, build); };
      products.push_back(std::move(p));
    }
    return products;
  }
};

}  // namespace

std::unique_ptr<Stage> makeSpeechStage() {
  return std::make_unique<SpeechStage>();
}

}  // namespace bake
