/*
 * Reads the translation tables of a character and merges them into its recipe. The English text is
 * the key throughout: addTranslations looks up each phrase's EN text in every table, and
 * requireNarration then reports what is still lacking. Both need a recipe whose phrases all have
 * an EN text and whose englishLines is filled, as the parser leaves it.
 */
#include "tools/bake/characters/narration_table.h"

#include <algorithm>

#include "app/languages.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/source_lines.h"

namespace characters {

namespace fs = std::filesystem;
using bake::BakeError;

NarrationTable readNarrationTable(const fs::path& file) {
  NarrationTable table;
  table.file = file;
  table.language = file.stem().string();
  for (const auto& [line, where] : bake::readTableLines(file)) {
    const size_t tab = line.find('\t');
    // Exactly one tab, with text on both sides: a missing, leading, trailing or second tab is
    // refused.
    if (tab == std::string::npos || tab == 0 || tab + 1 == line.size() ||
        line.find('\t', tab + 1) != std::string::npos)
      throw BakeError(where + ": expected English text<TAB>" + table.language + " text");
    std::string english = line.substr(0, tab);
    // The line number follows the last colon, so a path with colons of its own still works:
    // C:/x/DE.tsv:12 gives 12.
    const int number = std::stoi(where.substr(where.rfind(':') + 1));
    // emplace leaves an earlier entry alone, so on a duplicate the iterator still gives the line
    // of the first one.
    auto [it, added] = table.byEnglish.emplace(english, Translation{line.substr(tab + 1), number});
    if (!added)
      throw BakeError(where + ": \"" + english + "\" is already translated on line " +
                      std::to_string(it->second.line));
  }
  return table;
}

void addTranslations(Recipe& recipe, const fs::path& folder) {
  std::error_code ec;
  // With the error code, a folder that is not there gives false instead of an exception.
  if (!fs::is_directory(folder, ec)) return;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file() && !entry.path().filename().string().starts_with("."))
      files.push_back(entry.path());
  // A directory is listed in no fixed order; sorting makes the same faulty table the first one
  // reported on every run.
  std::sort(files.begin(), files.end());
  const std::string recipeName = recipe.source.filename().string();
  for (const fs::path& file : files) {
    if (file.extension() != ".tsv" || !isGameLanguage(file.stem().string()))
      throw BakeError(file.string() +
                      ": a narration table is named <LANG>.tsv after a language "
                      "of the game");
    NarrationTable table = readNarrationTable(file);
    if (table.language == "EN")
      throw BakeError(file.string() + ": English narration belongs in the recipe's say EN lines");
    for (const auto& [english, translation] : table.byEnglish)
      if (!recipe.englishLines.count(english))
        throw BakeError(file.string() + ":" + std::to_string(translation.line) + ": \"" + english +
                        "\" is in no say EN of " + recipeName);
    // A text that several phrases share is translated for all of them by its one line.
    for (Narration* n : recipe.narrations()) {
      auto it = table.byEnglish.find(n->at("EN"));
      if (it != table.byEnglish.end()) n->emplace(table.language, it->second.text);  // say wins
    }
  }
}

void requireNarration(const Recipe& recipe, const fs::path& folder,
                      const std::vector<std::string>& languages) {
  for (const std::string& language : languages) {
    std::vector<const std::string*> missing;
    for (const Narration* n : recipe.narrations())
      if (!n->count(language)) missing.push_back(&n->at("EN"));
    if (missing.empty()) continue;
    // The first in the recipe, so that a translator fixing the table goes down the recipe.
    const std::string& english = **std::min_element(
        missing.begin(), missing.end(), [&](const std::string* a, const std::string* b) {
          // englishLines holds the first recipe line of each text, so the smallest number is the
          // phrase met first when reading down.
          return recipe.englishLines.at(*a) < recipe.englishLines.at(*b);
        });
    std::string message = (folder / (language + ".tsv")).string() + ": no " + language +
                          " text for \"" + english + "\" (" + recipe.source.filename().string() +
                          ":" + std::to_string(recipe.englishLines.at(english)) + ")";
    if (missing.size() > 1) message += ", and " + std::to_string(missing.size() - 1) + " more";
    throw BakeError(message);
  }
}

}  // namespace characters
