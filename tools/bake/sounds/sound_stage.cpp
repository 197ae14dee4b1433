// Sound effects from recipes, assets/sounds/*.sound (see assets/README.md):
//
//   output SOUND_DESIGN/T1.mp3        .mp3 (lame) or .wav
//   layer synth 0.02 sine 1800 …      one sox effect chain rendered from silence
//   layer at 0.05 synth …             the same, starting 0.05 s later
//   master norm -3                    effects applied to the mix of all layers
//
// Layers are rendered with sox, mixed with sox -m, finished by the master chain and encoded.

#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/source_lines.h"
#include "tools/bake/sounds/audio_tools.h"

namespace bake {

namespace fs = std::filesystem;

namespace {

struct SoundRecipe {
  std::string output;
  std::vector<std::vector<std::string>> layers;  // effects, with "pad AT" prepended if delayed
  std::vector<std::string> master;
};

SoundRecipe readSoundRecipe(const fs::path& file) {
  SoundRecipe recipe;
  for (const auto& [line, where] : readRecipeLines(file)) {
    std::vector<std::string> words = splitWords(line);
    if (words.empty()) continue;
    std::string key = words[0];
    words.erase(words.begin());
    if (key == "output") {
      if (words.size() != 1) throw BakeError(where + ": output PATH");
      recipe.output = words[0];
      if (!recipe.output.ends_with(".mp3") && !recipe.output.ends_with(".wav"))
        throw BakeError(where + ": the output must end in .mp3 or .wav");
    } else if (key == "layer") {
      std::string delay;
      if (words.size() >= 2 && words[0] == "at") {
        delay = words[1];
        words.erase(words.begin(), words.begin() + 2);
      }
      if (words.empty() || words[0] != "synth")
        throw BakeError(where + ": a layer starts with synth");
      if (!delay.empty()) words.insert(words.end(), {"pad", delay});
      recipe.layers.push_back(words);
    } else if (key == "master") {
      recipe.master.insert(recipe.master.end(), words.begin(), words.end());
    } else {
      throw BakeError(where + ": unknown line \"" + key + "\"");
    }
  }
  if (recipe.output.empty()) throw BakeError(file.string() + ": no output line");
  if (recipe.layers.empty()) throw BakeError(file.string() + ": no layer");
  return recipe;
}

void buildSound(const SoundRecipe& recipe, BuildContext& context) {
  std::vector<std::string> layerFiles;
  for (size_t i = 0; i < recipe.layers.size(); ++i) {
    std::string file = (context.scratch() / ("layer" + std::to_string(i) + ".wav")).string();
    runSox(context, {"-n"}, file, recipe.layers[i]);
    layerFiles.push_back(file);
  }
  std::vector<std::string> inputs;
  if (layerFiles.size() > 1) inputs.push_back("-m");
  inputs.insert(inputs.end(), layerFiles.begin(), layerFiles.end());
  bool mp3 = recipe.output.ends_with(".mp3");
  std::string mixed =
      mp3 ? (context.scratch() / "mix.wav").string() : context.outputPath(recipe.output).string();
  runSox(context, inputs, mixed, recipe.master);
  if (mp3) runLame(context, mixed, context.outputPath(recipe.output).string());
}

class SoundStage : public Stage {
 public:
  std::string name() const override { return "sounds"; }
  int version() const override { return 1; }

  std::vector<Product> plan(const PlanContext& context) override {
    std::vector<Product> products;
    for (const fs::path& file : context.sourceFiles("sounds", {".sound"})) {
      SoundRecipe recipe = readSoundRecipe(file);
      Product p;
      p.id = "sounds:" + recipe.output;
      p.inputs = {file};
      p.outputs = {recipe.output};
      p.build = [recipe](BuildContext& build) { buildSound(recipe, build); };
      products.push_back(std::move(p));
    }
    return products;
  }
};

}  // namespace

std::unique_ptr<Stage> makeSoundStage() {
  return std::make_unique<SoundStage>();
}

}  // namespace bake
