// Every lesson the game ships, read by the real script reader and walked by the real player
// against the baked atlases, in every narrated language: a content change that leaves a step
// out, names a frame that is not baked, names narration the language's folder lacks or gives the
// player anything to complain about fails here instead of reaching a child as a silently shorter
// (or silent) lesson.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/languages.h"
#include "app/parameters.h"
#include "app/texture_loader.h"
#include "audio/audio_constructor.h"
#include "audio/narration_expression.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/offline_audio_backend.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/nodes/sprite3d_model.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/services/device_language.h"
#include "lesson/action_node.h"
#include "lesson/current_animal_config.h"
#include "lesson/disappearance.h"
#include "lesson/player.h"
#include "support/engine_test.h"
#include "support/temp_dir.h"

namespace {

// The characters of the per-character atlas list, in its order.
std::vector<std::string> shippedCharacters() {
  pugi::xml_document list;
  list.load_file((std::string(GLEBNIK_BAKED_ASSETS) + "/Textures.xml").c_str());
  std::vector<std::string> names;
  for (const pugi::xml_node& group : list.child("Textures").children())
    names.push_back(group.name());
  return names;
}

// The steps the script holds, counted straight from the XML.
int stepsInScript(const std::string& character) {
  pugi::xml_document script;
  const std::string path =
      std::string(GLEBNIK_BAKED_ASSETS) + "/" + character + "/" + character + ".xml";
  if (!script.load_file(path.c_str())) return -1;
  int steps = 0;
  for (const pugi::xml_node& part : script.child("Figure").children("Part"))
    for (const pugi::xml_node& step : part.children())
      if (std::string(step.name()) == "Action" || std::string(step.name()) == "Disappearance")
        ++steps;
  return steps;
}

struct LessonCase {
  std::string character;
  std::string language;
};

void PrintTo(const LessonCase& c, std::ostream* out) {
  *out << c.character << " in " << c.language;
}

std::vector<LessonCase> everyLesson() {
  std::vector<LessonCase> cases;
  for (const std::string& character : shippedCharacters())
    for (const std::string& language : narrationLanguages())
      cases.push_back({character, language});
  return cases;
}

class ShippedLesson : public testing_support::EngineTest,
                      public ::testing::WithParamInterface<LessonCase> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::FileUtils& files = engine::FileUtils::getInstance();
    savedSearchPaths = files.getSearchPaths();
    files.setSearchPaths({GLEBNIK_BAKED_ASSETS});
    files.setWritablePath(dir.file("writable"));
    engine::SettingsStore::getInstance().setFilePath(dir.file("settings.json"));
    engine::SettingsStore::getInstance().reset();
    engine::DeviceLanguage::setOverride("en");
    Parameters::resetForTests();
    // The metrics of the 1480 x 720 window, as the launch computes them.
    Parameters* p = Parameters::getInstance();
    p->visibleWidth = 1480;
    p->visibleHeight = 720;
    p->figureAreaWidth = 720;
    p->layoutScale = 720.0f / 1536;
    p->textureScale = 2 * p->layoutScale;
    p->boost = 1.0f;
    AudioConstructor::resetForTests();
    ASSERT_TRUE(engine::AudioEngine::useBackend(std::make_unique<engine::OfflineAudioBackend>()));
    runScene();
  }
  void TearDown() override {
    CurrentAnimalConfig::destroyInstance();
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::purgeModelCache();
    engine::AudioEngine::end();
    AudioConstructor::resetForTests();
    Parameters::resetForTests();
    engine::DeviceLanguage::clearOverride();
    engine::SettingsStore::getInstance().setFilePath("");
    engine::SettingsStore::getInstance().reset();
    engine::FileUtils::getInstance().setSearchPaths(savedSearchPaths);
    engine::FileUtils::getInstance().setWritablePath("");
    EngineTest::TearDown();
  }

  testing_support::TempDir dir;
  std::vector<std::string> savedSearchPaths;
};

TEST(ShippedLessons, EveryCharacterOfTheSetHasALesson) {
  const std::vector<std::string> characters = shippedCharacters();
  EXPECT_EQ(characters.size(), 6u);
  for (const std::string& character : characters)
    EXPECT_GT(stepsInScript(character), 0) << character;
}

// Every row of the general layout of loose pieces (1, 2-5, 6-9, 10-20, 21 and more) is seen by
// a child in some lesson; an Action with a tag of its own is laid out by its own rule.
TEST(ShippedLessons, EveryRowOfTheGeneralLayoutIsUsed) {
  std::set<std::string> rows;
  for (const std::string& character : shippedCharacters()) {
    pugi::xml_document script;
    script.load_file(
        (std::string(GLEBNIK_BAKED_ASSETS) + "/" + character + "/" + character + ".xml").c_str());
    for (const pugi::xml_node& part : script.child("Figure").children("Part"))
      for (const pugi::xml_node& action : part.children("Action")) {
        if (*action.attribute("tag").as_string()) continue;
        const auto images = action.child("Conversion").children("img");
        const int n = static_cast<int>(std::distance(images.begin(), images.end()));
        rows.insert(n == 1 ? "1" : n <= 5 ? "2-5" : n <= 9 ? "6-9" : n <= 20 ? "10-20" : "21+");
      }
  }
  EXPECT_EQ(rows, (std::set<std::string>{"1", "2-5", "6-9", "10-20", "21+"}));
}

// Every title a child reads on the way into and through a lesson (each set, each character and
// each part of a lesson) is in the string table in every language; a missing one would show
// its bare key.
TEST(ShippedLessons, EveryTitleIsTranslatedIntoEveryLanguage) {
  pugi::xml_document table, sets;
  ASSERT_TRUE(table.load_file((std::string(GLEBNIK_BAKED_ASSETS) + "/Localizable.xml").c_str()));
  ASSERT_TRUE(sets.load_file((std::string(GLEBNIK_BAKED_ASSETS) + "/Sets.xml").c_str()));
  std::set<std::string> keys;
  for (const pugi::xml_node& set : sets.child("Sets").children("Set")) {
    keys.insert(set.attribute("name").as_string());
    for (const pugi::xml_node& item : set.children("Item"))
      if (*item.attribute("name").as_string()) keys.insert(item.attribute("name").as_string());
  }
  for (const std::string& character : shippedCharacters()) {
    pugi::xml_document script;
    script.load_file(
        (std::string(GLEBNIK_BAKED_ASSETS) + "/" + character + "/" + character + ".xml").c_str());
    for (const pugi::xml_node& part : script.child("Figure").children("Part"))
      keys.insert(part.attribute("type").as_string());
  }
  EXPECT_TRUE(keys.count("PIMLOT")) << "the game's own set";
  const pugi::xml_node strings = table.child("LocalizableString");
  for (const std::string& key : keys)
    for (const std::string& language : gameLanguages())
      EXPECT_STRNE(
          strings.child(key.c_str()).child(language.c_str()).attribute("string").as_string(), "")
          << key << " in " << language;
}

TEST_P(ShippedLesson, IsReadWholeAndPlaysToTheEndWithoutADiagnostic) {
  const LessonCase& c = GetParam();
  Parameters::getInstance()->language = c.language;
  // What the launch and the colours screen load before a lesson.
  TextureLoader::loadSheet("Shared/GUI/gui0.plist", "Shared/GUI/gui0.png");
  TextureLoader::loadSheet("Shared/GUI/gui1.plist", "Shared/GUI/gui1.png");
  TextureLoader::loadSheet("Shared/Textures/Clays/SD/Clays.plist",
                           "Shared/Textures/Clays/SD/Clays.png");
  TextureLoader::parseAndLoad(c.character);
  CurrentAnimalConfig::create(c.character, "1e8d8f", {0.5f, 0.5f}, {400, 600}, 0, 0);

  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  Player player;
  int groups = 0;
  size_t records = 0;
  while (player.canNext() && groups < 1000) {
    const std::vector<PNode> group = player.playNext();
    EXPECT_FALSE(group.empty()) << "group " << groups;
    for (const PNode& record : group)
      EXPECT_NE(record.action, nullptr) << "group " << groups;
    records += group.size();
    ++groups;
  }
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  const int expected = stepsInScript(c.character);
  EXPECT_EQ(static_cast<int>(player.steps.size()), expected) << "steps were left out";
  EXPECT_EQ(static_cast<int>(records), expected) << "every step plays once on the way through";
  EXPECT_FALSE(player.canNext());

  // Each step's narration, as the reader chose it for the language, plays files of that
  // language's folder that were baked.
  for (size_t i = 0; i < player.steps.size(); ++i) {
    std::string text;
    if (auto* action = dynamic_cast<ActionNode*>(player.steps[i].get())) text = action->audioText;
    if (auto* gone = dynamic_cast<Disappearance*>(player.steps[i].get())) text = gone->audioText;
    const std::vector<NarrationName> names = NarrationExpression::reachable(text);
    EXPECT_FALSE(names.empty()) << "step " << i + 1 << " says nothing: \"" << text << "\"";
    for (const NarrationName& n : names)
      EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(c.language + "/" + n.name + ".mp3"))
          << "step " << i + 1 << " plays " << c.language << "/" << n.name << ".mp3";
  }
}

INSTANTIATE_TEST_SUITE_P(Characters, ShippedLesson, ::testing::ValuesIn(everyLesson()),
                         [](const ::testing::TestParamInfo<LessonCase>& info) {
                           return info.param.character + "_" + info.param.language;
                         });

}  // namespace
