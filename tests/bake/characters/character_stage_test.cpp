// The characters stage baked from the three-step fixture: the XML it writes, read back the way
// the game reads it, names only frames of the atlases listed for the character and narration
// that exists in both languages; a second recipe folder becomes a second character with no
// code change; two bakes give the same bytes.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <set>

#include "app/languages.h"
#include "support/temp_dir.h"
#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/baker.h"

namespace bake {
// Runs the character stage and the character list stage over a temporary sources folder and
// inspects what lands in the output folder. copyFixture lays out one character, bakeInto runs both
// stages over whatever was laid out, and load and groupFrames read the results back. The TinyBake
// tests share a single bake made before the first of them and leave its folder unchanged, so their
// order does not matter. The CharacterStage tests need two characters, so they lay out and bake
// folders of their own.
std::unique_ptr<Stage> makeCharacterStage();
std::unique_ptr<Stage> makeCharacterListStage();
}  // namespace bake

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Gives the fixture's lesson a new character name while its steps and spoken texts stay the same,
// which the shared narration test relies on. Call it once per name and sources folder: fs::copy
// without options throws when a narration file is already there.
void copyFixture(const fs::path& sources, const std::string& as) {
  std::string text =
      bake::readFileBytes(std::string(GLEBNIK_CHARACTER_FIXTURE) + "/Tiny/recipe.txt");
  size_t at = text.find("character Tiny");
  // 14 is the length of "character Tiny", so the name line alone changes. Were that line missing,
  // at would be npos and replace would throw instead of baking an unrenamed copy.
  text.replace(at, 14, "character " + as);
  fs::create_directories(sources / "characters" / as);
  bake::writeFileAtomically(sources / "characters" / as / "recipe.txt", text);
  fs::copy(std::string(GLEBNIK_CHARACTER_FIXTURE) + "/Tiny/narration",
           sources / "characters" / as / "narration");
}

// Both stages go through one runBake call, so the lists and the characters come from the same run.
// Bake errors come back in the result, and the caller has to check them.
bake::BakeResult bakeInto(const fs::path& sources, const fs::path& out) {
  std::vector<std::unique_ptr<bake::Stage>> stages;
  stages.push_back(bake::makeCharacterStage());
  stages.push_back(bake::makeCharacterListStage());
  bake::BakeOptions options;
  options.sources = sources;
  options.out = out;
  options.jobs = 2;
  options.quiet = true;
  return bake::runBake(options, stages);
}

// The returned node is a handle into doc, so the caller's document must outlive it. A file that
// fails to load is recorded as a failure and gives a null node; pugixml lookups on that yield
// empty values, so the test goes on without crashing.
pugi::xml_node load(pugi::xml_document& doc, const fs::path& file, const char* root) {
  EXPECT_TRUE(doc.load_file(file.c_str())) << file;
  return doc.child(root);
}

// Frame names of every atlas the group's Half (and Full) lists name.
std::set<std::string> groupFrames(const fs::path& out, const std::string& group,
                                  const char* variant) {
  // The loop's nodes point into this document, so it is declared outside the loop. A group or
  // variant that is absent has no atlases to walk and gives an empty set.
  pugi::xml_document lists;
  std::set<std::string> frames;
  for (pugi::xml_node atlas : load(lists, out / "Textures.xml", "Textures")
                                  .child(group.c_str())
                                  .child(variant)
                                  .children("atlass")) {
    pugi::xml_document plist;
    EXPECT_TRUE(
        plist.load_file((out / (std::string(atlas.attribute("src").value()) + ".plist")).c_str()));
    EXPECT_TRUE(fs::exists(out / (std::string(atlas.attribute("src").value()) + ".png")));
    // A plist dict alternates key and value as siblings. The value after the key "frames" is
    // itself a dict, and its keys are the frame names; next_sibling("key") steps over the value
    // that lies between two names.
    pugi::xml_node dict = plist.child("plist").child("dict");
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key"))
      if (std::string(key.text().get()) == "frames")
        for (pugi::xml_node f = key.next_sibling().child("key"); f; f = f.next_sibling("key"))
          frames.insert(f.text().get());
  }
  return frames;
}

// Keeps one bake for the whole suite, because baking again for each test would repeat the same
// work. A test that needs other sources should bake a folder of its own instead of changing this
// one.
class TinyBake : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The folder has to exist first, then the fixture in it, then the bake that reads it.
    dir = new TempDir();
    copyFixture(dir->path() / "src", "Tiny");
    result = new bake::BakeResult(bakeInto(dir->path() / "src", dir->path() / "out"));
  }
  static void TearDownTestSuite() {
    delete result;
    delete dir;
  }
  static fs::path out() { return dir->path() / "out"; }
  static TempDir* dir;
  static bake::BakeResult* result;
};
// Both stay null until SetUpTestSuite runs, so out() and result must not be used during static
// initialisation.
TempDir* TinyBake::dir = nullptr;
bake::BakeResult* TinyBake::result = nullptr;

TEST_F(TinyBake, BakesWithoutErrors) {
  // Prints the first bake error, which the other tests of the suite would show only indirectly as
  // absent files or nodes.
  EXPECT_TRUE(result->errors.empty()) << (result->errors.empty() ? "" : result->errors[0]);
}

TEST_F(TinyBake, LessonScriptNamesLoadedFramesAndSpokenNarration) {
  std::set<std::string> half = groupFrames(out(), "Tiny", "Half");
  // With the same names in both variants, checking a picture against half below also covers Full.
  EXPECT_EQ(half, groupFrames(out(), "Tiny", "Full"));
  pugi::xml_document doc;
  pugi::xml_node figure = load(doc, out() / "Tiny/Tiny.xml", "Figure");
  pugi::xml_node part = figure.child("Part");
  EXPECT_STREQ(part.attribute("type").value(), "TINY_BODY");
  std::vector<pugi::xml_node> steps;
  for (pugi::xml_node s : part.children())
    steps.push_back(s);
  // An assertion, because the lines below index steps 0 to 2.
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_STREQ(steps[0].name(), "Action");
  EXPECT_STREQ(steps[1].attribute("type").value(), "FLAT/45");
  EXPECT_STREQ(steps[1].attribute("autoNext").value(), "true");
  EXPECT_STREQ(steps[1].attribute("handMirroring").value(), "true");
  EXPECT_EQ(
      std::distance(steps[1].children("Conversion").begin(), steps[1].children("Conversion").end()),
      2);
  // An attribute converts to true when it exists, even if its value is 0 or empty, so this loop
  // checks presence and not the values.
  for (const char* attribute :
       {"time", "alphaTimeForCopy", "handRotate", "offsetX", "offsetY", "needRepeatAudio", "tag"})
    EXPECT_TRUE(steps[0].attribute(attribute)) << attribute;
  // strtod turns the empty text of an absent child into 0, so one comparison catches both an
  // absent and a zero time.
  for (pugi::xml_node c : steps[0].children("Conversion"))
    for (const char* child : {"startAlphaTime", "alphaTime", "startAlphaTimeForCopy"})
      EXPECT_GT(std::strtod(c.child(child).text().get(), nullptr), 0.0) << child;
  EXPECT_STREQ(steps[2].name(), "Disappearance");
  pugi::xml_node component = steps[2].child("Component");
  for (const char* attribute : {"delay", "type", "time", "interval", "startTime", "pauseAfterFrame",
                                "pauseTime", "startHopTime", "joke", "customAudio"})
    EXPECT_TRUE(component.attribute(attribute)) << attribute;
  EXPECT_EQ(component.attribute("pauseAfterFrame").as_int(), 1);
  for (pugi::xml_node step : steps) {
    for (pugi::xpath_node img : step.select_nodes(".//img"))
      EXPECT_TRUE(half.count(img.node().attribute("src").value()))
          << img.node().attribute("src").value();
    for (const std::string& language : narrationLanguages()) {
      std::string text = step.child("Audio").child(language.c_str()).attribute("text").value();
      ASSERT_GT(text.size(), 2u);
      // The attribute wraps the file name in one character at each end. A text of 10 characters
      // gives substr(1, 8), the 8 characters of a name such as Tiny_s01. The size check above
      // keeps the subtraction from wrapping round.
      std::string name = text.substr(1, text.size() - 2);
      // file_size throws when the file does not exist, which also fails the test; the lower limit
      // rejects an mp3 with next to nothing in it.
      EXPECT_GT(fs::file_size(out() / language / (name + ".mp3")), 1000u) << name;
    }
  }
}

TEST_F(TinyBake, ViewFinaleAndColoursNameLoadedFrames) {
  std::set<std::string> half = groupFrames(out(), "Tiny", "Half");
  pugi::xml_document view;
  pugi::xml_node mode = load(view, out() / "Tiny/360.xml", "Mode360");
  // 36 is also the smallest number of turns the recipe reader accepts for a figure.
  EXPECT_GE(std::distance(mode.child("Figure360").children("img").begin(),
                          mode.child("Figure360").children("img").end()),
            36);
  pugi::xml_node part = mode.child("Parts360").child("Part360");
  // The same part name as in Tiny.xml, so the part in the turning view can be matched to the
  // lesson's part.
  EXPECT_STREQ(part.attribute("partName").value(), "TINY_BODY");
  EXPECT_GT(mode.child("Parts360").attribute("scale").as_float(), 0.0f);
  EXPECT_TRUE(part.child("Frame").child("Rectangle").child("Line").child("Point"));
  for (pugi::xpath_node img : mode.select_nodes("//img"))
    EXPECT_TRUE(half.count(img.node().attribute("src").value()));

  pugi::xml_document finish;
  pugi::xml_node f = load(finish, out() / "Tiny/Finish.xml", "Finish");
  EXPECT_GE(
      std::distance(f.child("Lips").children("img").begin(), f.child("Lips").children("img").end()),
      4);
  EXPECT_TRUE(fs::exists(out() / "Carousel/AUDIO" /
                         (std::string(f.child("Animation").attribute("audio").value()) + ".mp3")));
  EXPECT_FLOAT_EQ(f.child("LipsAudio").attribute("pitch").as_float(), 4.0f);
  // Strips the wrapping characters as for the steps, but looks for a .wav, since this is the
  // pitched voice.
  std::string voice = f.child("LipsAudio").child("BR").attribute("text").value();
  EXPECT_TRUE(fs::exists(out() / "BR" / (voice.substr(1, voice.size() - 2) + ".wav")));
  EXPECT_TRUE(f.child("DoneAudio").child("EN").attribute("text"));
  for (pugi::xpath_node img : f.select_nodes("//img"))
    EXPECT_TRUE(half.count(img.node().attribute("src").value()));

  pugi::xml_document start;
  pugi::xml_node s = load(start, out() / "Tiny/Start.xml", "Start");
  EXPECT_TRUE(half.count(s.child("img").attribute("src").value()));
  EXPECT_STREQ(s.child("Color").attribute("hex").value(), "3a7bd5");
  std::vector<int> keys;
  for (pugi::xml_node clay : s.child("Clays").children("Clay")) {
    keys.push_back(clay.attribute("key").as_int());
    // Six characters, so the colour is written without a leading # or an alpha pair.
    EXPECT_EQ(std::string(clay.attribute("colorM").value()).size(), 6u);
  }
  EXPECT_EQ(keys, (std::vector<int>{0, 2}));
  // value() is an empty string for an absent node or attribute too, so this rejects both a text
  // that is not there and an empty one.
  for (const char* which : {"Start", "Clay"})
    EXPECT_STRNE(s.child("Audio").child(which).child("EN").attribute("text").value(), "");
}

// The game reads a wave only for the pitched voice: every language folder holds the voice's
// .wav and mp3s for the rest, and nothing else.
TEST_F(TinyBake, EveryLanguageHasItsNarrationAndOnlyTheVoiceAsAWave) {
  for (const std::string& language : narrationLanguages()) {
    // The sets are compared whole, so a leftover file fails as surely as an absent one: each
    // folder must hold exactly this wave and the seven mp3s added below.
    std::set<std::string> files, expected = {"Tiny_voice.wav"};
    for (const char* name : {"s01", "s02", "s03", "start", "clays", "voice", "praise1"})
      expected.insert(std::string("Tiny_") + name + ".mp3");
    for (const auto& entry : fs::directory_iterator(out() / language))
      files.insert(entry.path().filename().string());
    EXPECT_EQ(files, expected) << language;
  }
  std::string wav = bake::readFileBytes(out() / "DE/Tiny_voice.wav");
  // A plain WAV header takes 44 bytes, and 2205 samples of 2 bytes add 4410, so the file must
  // exceed 4454 bytes. The assertion also makes the indexing below valid.
  ASSERT_GT(wav.size(), 44u + 2 * 2205);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // Offsets 22 and 34 hold the low bytes of the channel count and the bits per sample, both
  // little-endian.
  EXPECT_EQ(wav[22], 1) << "mono";
  EXPECT_EQ(wav[34], 16) << "16-bit";
}

TEST_F(TinyBake, WritesTheContactSheet) {
  EXPECT_GT(fs::file_size(out() / "Review/Tiny_lesson.png"), 1000u);
}

// Both bakes read the same sources but write to separate folders, so neither finds the other's
// output in its own. Each runs with two jobs, so an effect of job order on the bytes would show up
// as a difference here.
TEST(CharacterStage, ASecondRecipeIsASecondCharacterAndBakesAreDeterministic) {
  TempDir dir;
  copyFixture(dir.path() / "src", "Tiny");
  copyFixture(dir.path() / "src", "Pip");
  ASSERT_TRUE(bakeInto(dir.path() / "src", dir.path() / "a").errors.empty());
  ASSERT_TRUE(bakeInto(dir.path() / "src", dir.path() / "b").errors.empty());
  pugi::xml_document lists;
  pugi::xml_node textures = load(lists, dir.path() / "a/Textures.xml", "Textures");
  EXPECT_TRUE(textures.child("Pip").child("Half").child("atlass"));
  EXPECT_TRUE(textures.child("Tiny").child("Half").child("atlass"));
  EXPECT_TRUE(fs::exists(dir.path() / "a/Pip/Pip.xml"));
  // The frame carries the new character's name, so its pictures cannot be mistaken for Tiny's.
  EXPECT_TRUE(groupFrames(dir.path() / "a", "Pip", "Half").count("Pip_360_00.png"));
  // The list takes samples from each kind of output: scripts, atlas lists, lesson and carousel
  // pictures, and speech.
  for (const char* file :
       {"Pip/Pip.xml", "Pip/360.xml", "Pip/Finish.xml", "Pip/Start.xml", "Textures.xml",
        "Carousel/Textures.xml", "Pip/Half/Pip0.png", "Carousel/Pip/Pip0.png", "EN/Pip_s01.mp3"})
    EXPECT_EQ(bake::readFileBytes(dir.path() / "a" / file),
              bake::readFileBytes(dir.path() / "b" / file))
        << file;
}

// The two characters say the same texts: each shared text is spoken once in a language whose
// voice speaks phrase by phrase, and both characters get the same files.
TEST(CharacterStage, ATextTwoCharactersShareIsSpokenOnce) {
  TempDir dir;
  copyFixture(dir.path() / "src", "Tiny");
  copyFixture(dir.path() / "src", "Pip");
  bake::BakeResult result = bakeInto(dir.path() / "src", dir.path() / "out");
  ASSERT_TRUE(result.errors.empty());
  // builtIds tells which jobs ran. DE/Pip_s01 must be among them and DE/Tiny_s01 must not, while
  // the byte comparison below still requires Tiny's file to exist with the same content.
  std::set<std::string> built(result.builtIds.begin(), result.builtIds.end());
  EXPECT_TRUE(built.count("characters:DE/Pip_s01"));
  EXPECT_FALSE(built.count("characters:DE/Tiny_s01")) << "spoken twice";
  // The job check looks at DE alone; equal bytes are required for each narration language, however
  // its voice was produced.
  for (const std::string& language : narrationLanguages())
    for (const char* name : {"_s01.mp3", "_s03.mp3", "_voice.wav", "_voice.mp3"})
      EXPECT_EQ(bake::readFileBytes(dir.path() / "out" / language / (std::string("Pip") + name)),
                bake::readFileBytes(dir.path() / "out" / language / (std::string("Tiny") + name)))
          << language << " " << name;
}

}  // namespace
