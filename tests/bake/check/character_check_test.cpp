// The characters' rules of `bake check`: which files a narration expression can choose, and
// the misses reported for a small baked character when one thing at a time is broken.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "app/languages.h"
#include "audio/narration_expression.h"
#include "support/temp_dir.h"
#include "tools/bake/check/character_check.h"

namespace {

TEST(NarrationNames, ReachesEveryAlternativeTheGameCanDraw) {
  struct Case {
    const char* expression;
    // The flag is false for pieces joined by '-' and true for a name that is played as one whole.
    // Text outside square brackets, such as `ab`, gives no name.
    std::vector<std::pair<std::string, bool>> names;  // name, single
  };
  const Case cases[] = {
      {"[Tiny_s01]", {{"Tiny_s01", true}}},
      {"[{Tiny_p1},{Tiny_p2}]", {{"Tiny_p1", true}, {"Tiny_p2", true}}},
      {"[Tiny_s01]+[Tiny_s02]", {{"Tiny_s01", true}, {"Tiny_s02", true}}},
      {"[{Tiny_a}-{Tiny_b}]", {{"Tiny_a", false}, {"Tiny_b", false}}},
      // A one-letter name in its marks is dropped; one piece left plays the whole inside.
      {"[{x}-{Tiny_b}]", {{"{x}-{Tiny_b}", true}}},
      // One alternative keeps its marks: the item's inside is used as it stands.
      {"[{Tiny_c}]", {{"{Tiny_c}", true}}},
      {"ab+[Tiny_s01]", {{"Tiny_s01", true}}},
      // Marks are stripped at every level, so names inside an alternative need their own marks.
      {"[{<Tiny_a>-<Tiny_b>},{Tiny_c}]", {{"Tiny_a", false}, {"Tiny_b", false}, {"Tiny_c", true}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    // Names go into a vector in the order they are returned, so the comparison also catches a
    // changed order or a repeated name.
    std::vector<std::pair<std::string, bool>> got;
    for (const NarrationName& n : NarrationExpression::reachable(c.expression))
      got.push_back({n.name, n.single});
    EXPECT_EQ(got, c.names) << c.expression;
  }
}

using Tree = std::map<std::string, std::string>;

// Frames are numbered from 0, so turns(19) ends with Tiny_car_18.png, the frame the 18-frame case
// removes.
std::string turns(int n) {
  std::string frames;
  for (int i = 0; i < n; ++i)
    frames += "<img src=\"Tiny_car_" + std::to_string(i) + ".png\"/>";
  return frames;
}

// The narration holder's children: one per narrated language, all with the same expression.
std::string everyLanguage(const std::string& expression) {
  // The element is named after the language, as in `<DE text="..."/>`. The cases that cut out one
  // language search for exactly this spelling, so a change here must be made there too.
  std::string children;
  for (const std::string& language : narrationLanguages())
    children += "<" + language + " text=\"" + expression + "\"/>";
  return children;
}

// A character as the characters stage bakes it, reduced to what the rules read.
Tree tinyTree() {
  Tree t;
  // The item with an empty name and REX in the set that is not current both have imgScale 0. They
  // must cause no miss, while the same value on TINY does.
  t["Sets.xml"] =
      "<Sets><Set name=\"PIMLOT\" current=\"true\"><Item name=\"TINY\" imgScale=\"0.5\">"
      "<F360>" +
      turns(19) +
      "</F360><Animation><img src=\"Tiny_idle_0.png\"/></Animation></Item>"
      "<Item name=\"\" imgScale=\"0\"/></Set>"
      "<Set name=\"TALVERO\"><Item name=\"REX\" imgScale=\"0\"/></Set></Sets>";
  t["Textures.xml"] =
      "<Textures><Tiny><Half><atlass src=\"Tiny/Half/Tiny0\"/></Half></Tiny></Textures>";
  // The listed atlas and the plist stored below share the path Carousel/Tiny/Tiny0. The case that
  // adds a Decor plist without listing it breaks this pairing.
  t["Carousel/Textures.xml"] =
      "<Textures><Tiny><SD><atlass src=\"Carousel/Tiny/Tiny0\"/></SD></Tiny></Textures>";
  t["Carousel/Tiny/Tiny0.plist"] = "<plist/>";
  t["Tiny/Tiny.xml"] = "<Figure><Part><Action><Audio>" + everyLanguage("[Tiny_s01]+[Tiny_s02]") +
                       "</Audio></Action></Part></Figure>";
  t["Tiny/Start.xml"] =
      "<Start><Audio><Start>" + everyLanguage("[{Tiny_a}-{Tiny_b}]") + "</Start></Audio></Start>";
  // The four narrations use different forms: items joined by '+', pieces joined by '-', a single
  // name and a choice of two. Together they name the seven sounds stored for each language below.
  t["Tiny/Finish.xml"] = "<Finish><LipsAudio>" + everyLanguage("[Tiny_voice]") +
                         "</LipsAudio><DoneAudio>" + everyLanguage("[{Tiny_p1},{Tiny_p2}]") +
                         "</DoneAudio></Finish>";
  for (const std::string& language : narrationLanguages()) {
    for (const char* name : {"Tiny_s01", "Tiny_s02", "Tiny_a", "Tiny_b", "Tiny_p1", "Tiny_p2"})
      t[language + "/" + name + ".mp3"] = "sound";
    // The line spoken with LipsAudio is stored as .wav and the other sounds as .mp3, because the
    // rule for this line asks for the .wav source.
    t[language + "/Tiny_voice.wav"] = "voice";
  }
  return t;
}

// Writes the tree to a temporary folder and runs the characters' rules on it, returning the miss
// lines for the caller to judge.
std::vector<std::string> checkTree(const Tree& tree) {
  testing_support::TempDir dir;
  for (const auto& [path, bytes] : tree)
    dir.write(path, bytes);
  bake::CheckReport report;
  bake::checkCharacters(dir.path(), report);
  // An empty list of misses means something only if the rules looked at files, so a run that
  // checked nothing fails here.
  EXPECT_GT(report.checked, 0);
  return report.misses;
}

// Replaces the first occurrence only. A text that is not found fails the test, so a case can't go
// on unnoticed with an unbroken tree after tinyTree changes. ASSERT needs a function returning
// void, and it leaves only this function, not the test.
void replaceIn(std::string& text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// This is the base for the broken cases: since the untouched tree has no misses, a miss found
// there comes from the one change made.
TEST(CharacterCheck, AWholeCharacterPasses) {
  std::vector<std::string> misses = checkTree(tinyTree());
  EXPECT_TRUE(misses.empty()) << misses.front();
}

TEST(CharacterCheck, ReportsEachBrokenRule) {
  struct Case {
    const char* what;
    std::function<void(Tree&)> breakIt;
    const char* expected;  // a part of the one miss line
  };
  const Case cases[] = {
      {"an alternative of the praise lacks its BR file", [](Tree& t) { t.erase("BR/Tiny_p2.mp3"); },
       "BR/Tiny_p2.mp3"},
      {"the second item of a lesson line lacks its EN file",
       [](Tree& t) { t.erase("EN/Tiny_s02.mp3"); }, "EN/Tiny_s02.mp3"},
      {"a name joined by '-' is missing", [](Tree& t) { t.erase("EN/Tiny_b.mp3"); },
       "EN/Tiny_b.mp3"},
      {"the voice line lacks its .wav source", [](Tree& t) { t.erase("BR/Tiny_voice.wav"); },
       "BR/Tiny_voice.wav"},
      {"a German lesson line lacks its file", [](Tree& t) { t.erase("DE/Tiny_s01.mp3"); },
       "DE/Tiny_s01.mp3"},
      {"the Swedish voice line has only an mp3",
       [](Tree& t) {
         // The mp3 is added as the .wav goes, so the case shows that the other format is no
         // substitute.
         t.erase("SE/Tiny_voice.wav");
         t["SE/Tiny_voice.mp3"] = "sound";
       },
       "SE/Tiny_voice.wav"},
      {"a narration without its German line",
       [](Tree& t) { replaceIn(t["Tiny/Tiny.xml"], "<DE text=\"[Tiny_s01]+[Tiny_s02]\"/>", ""); },
       "Audio has no DE narration"},
      {"a narration without its BR line",
       [](Tree& t) { replaceIn(t["Tiny/Start.xml"], "<BR text=\"[{Tiny_a}-{Tiny_b}]\"/>", ""); },
       "has no BR narration"},
      {"a narration that names no file",
       [](Tree& t) {
         // The search text stops before the closing `/>`, so the element stays well formed. `ab`
         // has no bracketed item, and the narration is present but leads to no file.
         replaceIn(t["Tiny/Tiny.xml"], "<EN text=\"[Tiny_s01]+[Tiny_s02]\"", "<EN text=\"ab\"");
       },
       "names no file"},
      {"a lesson file is missing", [](Tree& t) { t.erase("Tiny/Start.xml"); },
       "Tiny/Start.xml: missing"},
      {"a card turns in 18 frames",
       [](Tree& t) { replaceIn(t["Sets.xml"], "<img src=\"Tiny_car_18.png\"/>", ""); },
       "turns in 18 frames"},
      {"a card without idle frames",
       [](Tree& t) { replaceIn(t["Sets.xml"], "<img src=\"Tiny_idle_0.png\"/>", ""); },
       "no idle frame"},
      {"a card with imgScale 0",
       [](Tree& t) { replaceIn(t["Sets.xml"], "imgScale=\"0.5\"", "imgScale=\"0\""); },
       "imgScale 0"},
      {"a card without imgScale", [](Tree& t) { replaceIn(t["Sets.xml"], "imgScale=\"0.5\"", ""); },
       "imgScale 0"},
      {"a carousel atlas left out of the list",
       [](Tree& t) { t["Carousel/Decor/Decor0.plist"] = "<plist/>"; },
       "Carousel/Decor/Decor0 is not listed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case breaks its own new tree, so changes never add up.
    Tree tree = tinyTree();
    c.breakIt(tree);
    std::vector<std::string> misses = checkTree(tree);
    // One break must give one line: neither silence nor follow-up misses. The count may be 0 when
    // this fails, hence the test for empty before misses[0] is read.
    ASSERT_EQ(misses.size(), 1u) << (misses.empty() ? "" : misses[0]);
    EXPECT_NE(misses[0].find(c.expected), std::string::npos) << misses[0];
  }
}

}  // namespace
