// A character's narration in the languages other than the recipe's: one table per language,
// assets/characters/<Name>/narration/<LANG>.tsv, so that translations are written apart from
// the recipe. Each line is "English text<TAB>text in LANG", the English text exactly as in a
// `say EN` of the recipe; "#" comments and blank lines are allowed. A `say LANG` line in the
// recipe wins over the table.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/bake/characters/recipe.h"

namespace characters {

struct Translation {
  std::string text;
  int line = 0;
};

struct NarrationTable {
  std::filesystem::path file;
  std::string language;                          // the file's stem
  std::map<std::string, Translation> byEnglish;  // English text -> its translation
};

// Throws bake::BakeError "file:line: what" for a line that is not two texts joined by one tab,
// and for an English text the table already has.
NarrationTable readNarrationTable(const std::filesystem::path& file);

// Adds the tables of `folder` (absent: none) to the recipe's phrases that lack the language.
// Throws for a table not named after a language of the game, and for a line whose English text
// is in no `say EN` of the recipe (a stale translation).
void addTranslations(Recipe& recipe, const std::filesystem::path& folder);

// Throws for a phrase without a text in one of `languages`: one line naming the table that
// should hold it, the recipe line of its English text and that text, and how many more lack one.
void requireNarration(const Recipe& recipe, const std::filesystem::path& folder,
                      const std::vector<std::string>& languages);

}  // namespace characters
