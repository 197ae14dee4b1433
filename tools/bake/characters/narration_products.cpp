/*
 * Groups the recipes' phrases into bake products, one language at a time. For a voice that speaks
 * in batches, a recipe's phrases become one product at once; for other voices they are first
 * gathered by text over all recipes, and each distinct text becomes one product that writes the
 * files of all its phrases.
 */
#include "tools/bake/characters/narration_products.h"

#include <map>

#include "tools/bake/characters/lesson_plan.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/speech/voices.h"

namespace characters {

namespace {

using bake::Phrase;

// The parameters hold the voice and each phrase's file and text, so a change to any of them
// changes the product. The outputs are listed from the same group that the build step later
// speaks.
bake::Product speakingProduct(const std::string& id, const std::string& voice,
                              std::vector<Phrase> group) {
  bake::Product p;
  p.id = "characters:" + id;
  p.params = voice;  // only the phrases matter
  for (const Phrase& phrase : group) {
    p.params += "\n" + phrase.base + "\t" + phrase.text;
    if (phrase.voiceSource) p.outputs.push_back(phrase.base + ".wav");
    p.outputs.push_back(phrase.base + ".mp3");
  }
  // The build runs after this function has returned, so it owns its voice and phrases; group is
  // empty from here on.
  p.build = [voice, group = std::move(group)](bake::BuildContext& build) {
    bake::speakPhrases(voice, group, build);
  };
  return p;
}

}  // namespace

std::vector<bake::Product> narrationProducts(const std::vector<Recipe>& recipes) {
  std::vector<bake::Product> products;
  for (const std::string& language : narrationLanguages()) {
    const std::string* voice = bake::voiceFor(language);
    if (!voice) throw bake::BakeError("no narration voice for the language " + language);
    // Texts in the order first met, each with the phrases that say it.
    std::vector<std::vector<Phrase>> byText;
    // Holds positions rather than pointers, because byText may move its elements as it grows.
    std::map<std::string, size_t> textIndex;
    for (const Recipe& recipe : recipes) {
      // Only the voice phrase is read as a wave (the pitched voice); the rest is played as mp3.
      std::vector<Phrase> all;
      for (const auto& [name, text] : phrases(recipe, language))
        all.push_back({text, language + "/" + name, name == narrationName(recipe, "voice")});
      if (all.empty()) continue;
      if (bake::speaksInBatches(*voice)) {
        products.push_back(
            speakingProduct(language + "/" + recipe.name + "_narration", *voice, std::move(all)));
        continue;
      }
      for (Phrase& phrase : all) {
        auto [at, fresh] = textIndex.emplace(phrase.text, byText.size());
        if (fresh) byText.emplace_back();
        byText[at->second].push_back(std::move(phrase));
      }
    }
    for (std::vector<Phrase>& group : byText) {
      // Copied out first, because the group is moved away in the call that needs the id.
      std::string id = group[0].base;
      products.push_back(speakingProduct(id, *voice, std::move(group)));
    }
  }
  return products;
}

}  // namespace characters
