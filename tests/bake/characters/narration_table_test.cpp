// A character's translation tables (narration/<LANG>.tsv beside the recipe): they give every
// phrase its text in their language, a say line of the recipe wins, and every way a table can go
// wrong (a phrase it lacks, a stale or doubled line, a line that is not two texts, a file not
// named after a language) stops the bake with one line that names the file, the line and the
// text.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/languages.h"
#include "support/temp_dir.h"
#include "tools/bake/characters/narration_table.h"
#include "tools/bake/characters/recipe.h"
#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/bake_error.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

const fs::path kFixture = fs::path(GLEBNIK_CHARACTER_FIXTURE) / "Tiny";

// The fixture in a folder of its own, every table copied, so a case can change one of them.
fs::path copyTiny(const TempDir& dir) {
  fs::copy(kFixture, dir.path() / "Tiny", fs::copy_options::recursive);
  return dir.path() / "Tiny";
}

TEST(NarrationTable, GivesEveryPhraseEveryNarrationLanguage) {
  TempDir dir;
  fs::path folder = copyTiny(dir);
  characters::Recipe r = characters::readRecipe(folder / "recipe.txt");
  for (const characters::Narration* n : r.narrations())
    for (const std::string& language : narrationLanguages())
      EXPECT_TRUE(n->count(language)) << n->at("EN") << " in " << language;
  EXPECT_EQ(r.steps[0].say.at("DE"), "Roll eine Kugel.");
  EXPECT_EQ(r.voice.at("SE"), "Hej!");
  EXPECT_EQ(r.steps[2].say.at("BR"), "Coloque na mesa.") << "the recipe's own say line";
}

TEST(NarrationTable, ASayLineOfTheRecipeWinsOverTheTable) {
  TempDir dir;
  fs::path folder = copyTiny(dir);
  std::string recipe = bake::readFileBytes(folder / "recipe.txt");
  recipe.replace(recipe.find("say EN Hi!"), 10, "say EN Hi!\nsay DE Huhu!");
  bake::writeFileAtomically(folder / "recipe.txt", recipe);
  characters::Recipe r = characters::readRecipe(folder / "recipe.txt");
  EXPECT_EQ(r.voice.at("DE"), "Huhu!");
  EXPECT_EQ(r.praise[0].at("DE"), "Gut gemacht!");
}

TEST(NarrationTable, CommentsBlankLinesAndWindowsLineEndsAreAllowed) {
  TempDir dir;
  fs::path folder = copyTiny(dir);
  std::string table = bake::readFileBytes(folder / "narration/FR.tsv");
  table = "# a note for the translator\n\n" + table;
  std::string crlf;
  for (char c : table)
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  bake::writeFileAtomically(folder / "narration/FR.tsv", crlf);
  characters::Recipe r = characters::readRecipe(folder / "recipe.txt");
  EXPECT_EQ(r.steps[1].say.at("FR"), "Aplatis-la.");
}

// Each case writes one table (or file) and names the texts the one-line error must hold.
TEST(NarrationTable, RefusesABrokenTableWithOneLineNamingFileLineAndText) {
  struct Case {
    const char* what;
    std::string file;  // relative to the character's folder
    std::string text;  // its new contents; "" removes the file
    std::vector<std::string> message;
  };
  const std::string de = bake::readFileBytes(kFixture / "narration/DE.tsv");
  std::string withoutHi = de;
  withoutHi.erase(withoutHi.find("Hi!\t"), std::string("Hi!\tHallo!\n").size());
  const Case cases[] = {
      {"a phrase the table lacks",
       "narration/DE.tsv",
       withoutHi,
       {"narration/DE.tsv: no DE text for \"Hi!\" (recipe.txt:16)"}},
      {"a table that is missing",
       "narration/SE.tsv",
       "",
       {"narration/SE.tsv: no SE text for \"Get red clay.\" (recipe.txt:8), and 6 more"}},
      {"a stale line",
       "narration/DE.tsv",
       de + "Roll two balls.\tRoll zwei Kugeln.\n",
       {"narration/DE.tsv:9: \"Roll two balls.\" is in no say EN of recipe.txt"}},
      {"an English text whose case differs",
       "narration/DE.tsv",
       de + "press it flat.\tDrück sie platt.\n",
       {"narration/DE.tsv:9: \"press it flat.\""}},
      {"a line twice",
       "narration/DE.tsv",
       de + "Hi!\tHallöchen!\n",
       {"narration/DE.tsv:9: \"Hi!\" is already translated on line 4"}},
      {"a line without its translation",
       "narration/IT.tsv",
       "Hi!\n",
       {"narration/IT.tsv:1: expected English text<TAB>IT text"}},
      {"a line with two tabs",
       "narration/IT.tsv",
       "Hi!\tCiao!\tSalve!\n",
       {"narration/IT.tsv:1: expected"}},
      {"a table of no language of the game",
       "narration/GE.tsv",
       "Hi!\tHallo!\n",
       {"narration/GE.tsv: a narration table is named <LANG>.tsv"}},
      {"English in a table",
       "narration/EN.tsv",
       "Hi!\tHello!\n",
       {"narration/EN.tsv: English narration belongs in the recipe"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fs::path folder = copyTiny(dir);
    if (c.text.empty())
      fs::remove(folder / c.file);
    else
      bake::writeFileAtomically(folder / c.file, c.text);
    try {
      characters::readRecipe(folder / "recipe.txt");
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const bake::BakeError& e) {
      std::string what = e.what();
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
      for (const std::string& part : c.message)
        EXPECT_NE(what.find(part), std::string::npos) << c.what << ": " << what;
      EXPECT_NE(what.find((folder / "narration").string()), std::string::npos)
          << c.what << ": names the file with its folder: " << what;
    }
  }
}

}  // namespace
