// The character row of the own set: opening and closing, the row's geometry (frames, scales,
// names), its motion and touches, the back key in character mode, choosing a character with the
// atlas unloading rule, "OPEN_CHAR", and the way back from the colours scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/lesson_opener.h"
#include "app/parameters.h"
#include "app/texture_loader.h"
#include "carousel_test.h"
#include "engine/core/scene.h"
#include "engine/input/event_dispatcher.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "lesson/current_animal_config.h"
#include "menus/loading.h"
#include "menus/paralax_sprite.h"
#include "menus/sets.h"
#include "menus/start.h"

namespace {

using menus_test::CarouselTest;

class CharacterRowTest : public CarouselTest {
 protected:
  // The carousel with its own set opened and the row at rest on the first character.
  Sets* openRow() {
    useScreen(1480, 720);
    Sets* sets = runCarousel();
    EXPECT_NE(sets, nullptr);
    if (!sets) return nullptr;
    tap(740, 360);
    EXPECT_EQ(sets->mode, Sets::OPENING);
    frames(40);  // the cards fly in, the half-second wait, then the scroll to the first
    EXPECT_TRUE(runUntilMode(sets, Sets::CHAR_REST));
    return sets;
  }
  int sounds(const std::string& path) const {
    const std::vector<std::string> played = soundsPlayed();
    return static_cast<int>(std::count(played.begin(), played.end(), path));
  }
  int scenesPushed() const {
    int n = 0;
    for (const nlohmann::json& record : records("scene"))
      if (record.value("op", "") == "push") ++n;
    return n;
  }
};

TEST_F(CharacterRowTest, FrameScaleAndNameOpacityFollowThePlaceInTheRow) {
  struct Case {
    float x;
    int count;
    int frame;
    float scale;
    int alpha;
  };
  const Case cases[] = {
      {0, 19, 9, 1.0f, 255},        {682, 19, 15, 0.733594f, 0},   {-682, 19, 2, 0.733594f, 0},
      {384, 19, 12, 0.85f, 0},      {200, 19, 10, 0.921875f, 122}, {2048, 19, 18, 0.6f, 0},
      {-2048, 19, 0, 0.6f, 0},      {4000, 40, 18, 0.6f, 0},       {-4000, 40, 0, 0.6f, 0},
      {0, 40, 18, 1.0f, 255},       {1000, 5, 4, 0.609375f, 0},    {0, 1, 0, 1.0f, 255},
      {100, 0, 0, 0.9609375f, 188},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("x " + std::to_string(c.x) + " frames " + std::to_string(c.count));
    EXPECT_EQ(Sets::turnFrameFor(c.x, c.count), c.frame);
    EXPECT_NEAR(Sets::charScaleFor(c.x), c.scale, 1e-5);
    EXPECT_EQ(Sets::charAlphaFor(Sets::charScaleFor(c.x)), c.alpha);
  }
}

TEST_F(CharacterRowTest, TheFirstOpeningScrollsSilentlyToTheFirstCharacter) {
  Sets* sets = openRow();
  ASSERT_NE(sets, nullptr);
  EXPECT_EQ(sets->currentChar[1], 0);
  EXPECT_FLOAT_EQ(sets->charOffset[1], 0);
  EXPECT_FALSE(sets->firstOpen);
  EXPECT_EQ(sounds("SOUND_DESIGN/S2.mp3"), 0);
  EXPECT_TRUE(sets->getBackButton()->isVisible());
  EXPECT_FALSE(sets->getMoreAppsButton()->isVisible());
  EXPECT_FALSE(sets->getSettingsButton()->isVisible());
  EXPECT_TRUE(sets->getBackdrop()->isVisible());
  // The centred card shows its name, the next one none (682 units away).
  EXPECT_EQ(sets->characterCard(1, 0)->nameLabel->getOpacity(), 255);
  EXPECT_EQ(sets->characterCard(1, 1)->nameLabel->getOpacity(), 0);
  EXPECT_EQ(sets->characterCard(1, 0)->nameLabel->getString(), "Bunny");
  const float carouselScale = Parameters::getInstance()->carouselScale;
  EXPECT_FLOAT_EQ(sets->characterCard(1, 0)->getScale(), carouselScale);
  EXPECT_EQ(sets->characterCard(1, 0)->getTurnSprite()->getSpriteFrame(),
            sets->characterCard(1, 0)->turnFrames[9].get());
  EXPECT_EQ(sets->characterCard(1, 1)->getTurnSprite()->getSpriteFrame(),
            sets->characterCard(1, 1)->turnFrames[15].get());
  // The idle loop of the middle character plays its sound.
  frames(30);
  EXPECT_GE(sounds("Carousel/AUDIO/Bunny_idle.mp3"), 1);
  // Later moves play the move sound.
  sets->swipeRight();
  EXPECT_TRUE(runUntilMode(sets, Sets::CHAR_REST));
  EXPECT_EQ(sets->currentChar[1], 1);
  EXPECT_GE(sounds("SOUND_DESIGN/S2.mp3"), 1);
}

TEST_F(CharacterRowTest, ASwipeRightOnTheLastCharacterGoes250PastAndComesBack) {
  Sets* sets = openRow();
  ASSERT_NE(sets, nullptr);
  sets->charOffset[1] = -3410;
  sets->onFinishRotateChar();
  sets->arrangeChar();
  EXPECT_EQ(sets->currentChar[1], 5);
  sets->swipeRight();
  float furthest = 0;
  for (int i = 0; i < 60 && !(sets->mode == Sets::CHAR_REST && i > 0); ++i) {
    frames(1);
    furthest = std::min(furthest, sets->charOffset[1]);
  }
  EXPECT_FLOAT_EQ(furthest, -3410 - 250);
  EXPECT_FLOAT_EQ(sets->charOffset[1], -3410);
  EXPECT_EQ(sets->currentChar[1], 5);
}

TEST_F(CharacterRowTest, AnOwnSetWithoutCharactersOpensAndClosesWithoutARow) {
  useSetList(R"(<Sets><Set name="PIMLOT" current="true"><Item imgScale="0.5"/></Set></Sets>)");
  useScreen(1480, 720);
  Sets* sets = runCarousel();
  ASSERT_NE(sets, nullptr);
  tap(740, 360);
  ASSERT_TRUE(runUntilMode(sets, Sets::CHAR_REST));
  for (const float x : {1300.0f, 100.0f, 740.0f})  // swipes either way and a tap: nothing to do
    tap(x, 360);
  frames(5);
  EXPECT_EQ(sets->mode, Sets::CHAR_REST);
  backKey();
  EXPECT_TRUE(runUntilMode(sets, Sets::SET_REST));
}

TEST_F(CharacterRowTest, TouchRulesOfTheCharacterRow) {
  // Screen 1480 wide: the middle half runs from 370 to 1110.
  struct Case {
    const char* what;
    float x0, x1;
    int frames;
    int currentChar;  // once at rest
    bool chosen;
  };
  const Case cases[] = {
      {"a tap in the middle half chooses", 740, 740, 2, 0, true},
      {"25 units is still a tap", 740, 765, 2, 0, true},
      {"a quick move left swipes to the next", 740, 700, 2, 1, false},
      {"a tap near the right edge swipes right", 1200, 1200, 2, 1, false},
      {"a tap near the left edge swipes left, past the first and back", 300, 300, 2, 0, false},
      {"a slow tap in the middle only settles", 740, 740, 25, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Sets* sets = openRow();
    ASSERT_NE(sets, nullptr);
    down(c.x0, 360);
    frames(c.frames);
    if (c.x1 != c.x0) move(c.x1, 360);
    up(c.x1, 360);
    if (c.chosen) {
      EXPECT_TRUE(sets->isInputLocked());
      frames(1);
      EXPECT_EQ(scenesPushed(), 1);
      continue;
    }
    frames(2);
    EXPECT_TRUE(runUntilMode(sets, Sets::CHAR_REST));
    EXPECT_EQ(sets->currentChar[1], c.currentChar);
    EXPECT_EQ(scenesPushed(), 0);
  }
}

TEST_F(CharacterRowTest, TheBackKeyAndTheHomeButtonCloseTheSet) {
  for (const bool withKey : {true, false}) {
    SCOPED_TRACE(withKey ? "key" : "button");
    TearDown();
    SetUp();
    Sets* sets = openRow();
    ASSERT_NE(sets, nullptr);
    if (withKey) {
      backKey();
    } else {
      const engine::Rect box = sets->getBackButton()->getBoundingBox();
      tap(box.getMidX(), box.getMidY());
    }
    EXPECT_EQ(sets->mode, Sets::OPENING);
    // While closing, the back key does nothing.
    backKey();
    EXPECT_FALSE(director->isEnding());
    EXPECT_TRUE(runUntilMode(sets, Sets::SET_REST));
    EXPECT_FALSE(sets->getBackButton()->isVisible());
    EXPECT_TRUE(sets->getMoreAppsButton()->isVisible());
    EXPECT_FALSE(sets->getBackdrop()->isVisible());
    for (ParalaxSprite* card : sets->sets[1].sprites) {
      EXPECT_TRUE(card->isVisible());
      EXPECT_FLOAT_EQ(card->getPositionX(), card->restX);
      EXPECT_FLOAT_EQ(card->getPositionY(), card->restY);
    }
    // Opened again, the row stays where it was left, and the move sound plays.
    tap(740, 360);
    EXPECT_TRUE(runUntilMode(sets, Sets::CHAR_REST));
    EXPECT_EQ(sets->currentChar[1], 0);
  }
}

TEST_F(CharacterRowTest, ChoosingAnotherCharacterUnloadsTheEarlierOnesAtlases) {
  Sets* sets = openRow();
  ASSERT_NE(sets, nullptr);
  engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
  TextureLoader::parseAndLoad("Bunny");
  const std::string bunnyFrame = "Bunny_fig15.png";
  ASSERT_NE(cache.getSpriteFrameByName(bunnyFrame), nullptr);

  struct Step {
    int character;
    bool bunnyLoadedAfter;
  };
  sets->loadedChar[1] = 0;  // Bunny's atlases were the last loaded
  for (const Step& step : {Step{0, true}, Step{1, false}}) {
    sets->currentChar[1] = step.character;
    sets->setInputLocked(false);
    sets->selectChar();
    EXPECT_EQ(cache.getSpriteFrameByName(bunnyFrame) != nullptr, step.bunnyLoadedAfter)
        << step.character;
    EXPECT_EQ(sets->loadedChar[1], step.character);
  }
  std::vector<nlohmann::json> opens;
  for (const nlohmann::json& record : records("analytics"))
    if (record.value("name", "") == "Open") opens.push_back(record);
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_EQ(opens[1]["params"].value("figure", ""), "Caterpillar");
}

TEST_F(CharacterRowTest, OpenCharOpensOnlyTheCentredCharacterOnce) {
  Sets* sets = openRow();
  ASSERT_NE(sets, nullptr);
  engine::EventDispatcher& dispatcher = director->getEventDispatcher();
  dispatcher.dispatchCustomEvent("OPEN_CHAR", std::string("Ptero"));
  EXPECT_FALSE(sets->isInputLocked());
  dispatcher.dispatchCustomEvent("OPEN_CHAR", std::string("bUnNy"));
  EXPECT_TRUE(sets->isInputLocked());
  dispatcher.dispatchCustomEvent("OPEN_CHAR", std::string("Bunny"));  // already on its way
  frames(1);
  EXPECT_EQ(scenesPushed(), 1);
}

TEST_F(CharacterRowTest, TheColoursSceneComesAndTheCarouselReturnsInCharacterMode) {
  Sets* sets = openRow();
  ASSERT_NE(sets, nullptr);
  engine::Scene* carouselScene = director->getRunningScene();
  tap(740, 360);
  tap(740, 360);  // a second tap while the loading screen comes: no second scene
  frames(1);
  ASSERT_EQ(director->getSceneStackSize(), 2u);
  frames(2);
  engine::Scene* colours = director->getRunningScene();
  ASSERT_NE(colours, carouselScene);
  ASSERT_FALSE(colours->getChildren().empty());
  auto* start = dynamic_cast<Start*>(colours->getChildren().front());
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->getName(), "Bunny");
  EXPECT_FALSE(sets->isInputLocked());
  ASSERT_NE(CurrentAnimalConfig::instance, nullptr);
  EXPECT_EQ(CurrentAnimalConfig::instance->name, "Bunny");
  EXPECT_EQ(scenesPushed(), 1);
  backKey();
  frames(2);
  EXPECT_EQ(director->getRunningScene(), carouselScene);
  EXPECT_EQ(CurrentAnimalConfig::instance, nullptr);
  EXPECT_EQ(sets->mode, Sets::CHAR_REST);
  // Back on stage, the music starts and the middle character's idle loop runs again.
  EXPECT_GT(sets->getNumberOfRunningActions(), 0u);
}

}  // namespace

namespace {

TEST_F(CharacterRowTest, ALessonOpenedDirectlyLiesOverTheCarouselWithItsCharacterCentred) {
  useScreen(1480, 720);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(LessonOpener::open("ptero"));
  testing::internal::GetCapturedStdout();
  frames(1);
  ASSERT_EQ(director->getSceneStackSize(), 2u);
  std::vector<std::string> scenes;
  for (const nlohmann::json& record : records("scene"))
    scenes.push_back(record.value("op", "") + " " + record.value("scene", ""));
  ASSERT_FALSE(scenes.empty());
  EXPECT_EQ(scenes.back(), "push Clay");
  // Home from the lesson: the carousel as a child who chose Ptero would find it.
  director->popScene();
  frames(2);
  engine::Scene* running = director->getRunningScene();
  ASSERT_FALSE(running->getChildren().empty());
  auto* sets = dynamic_cast<Sets*>(running->getChildren().front());
  ASSERT_NE(sets, nullptr);
  EXPECT_EQ(sets->mode, Sets::CHAR_REST);
  EXPECT_EQ(sets->currentSet, sets->ownSet);
  EXPECT_EQ(sets->currentChar[1], 2);
  EXPECT_FLOAT_EQ(sets->charOffset[1], -1364);
  EXPECT_EQ(sets->loadedChar[1], 2);
  EXPECT_TRUE(sets->getBackButton()->isVisible());
  EXPECT_FALSE(sets->getSettingsButton()->isVisible());
  ParalaxSprite* ptero = sets->characterCard(1, 2);
  EXPECT_EQ(ptero->nameLabel->getOpacity(), 255);
  EXPECT_FALSE(ptero->picture->isVisible());
  // Decorations are hidden; Ptero and its neighbours stand in the row, the far ones are not drawn.
  for (ParalaxSprite* card : sets->sets[1].sprites)
    if (!card->isCharacter()) {
      EXPECT_FALSE(card->isVisible());
    }
  for (int k = 1; k <= 3; ++k)
    EXPECT_TRUE(sets->characterCard(1, k)->isVisible()) << k;
  EXPECT_FALSE(sets->characterCard(1, 5)->isVisible());  // 2046 units away: within 2048, unseen
  // Closing the set brings every card back to its place in the set view.
  backKey();
  EXPECT_TRUE(runUntilMode(sets, Sets::SET_REST));
  for (ParalaxSprite* card : sets->sets[1].sprites) {
    EXPECT_FLOAT_EQ(card->getPositionX(), card->restX);
    EXPECT_NEAR(card->picture->getPositionX(), 0, 1e-3);
    EXPECT_FLOAT_EQ(card->picture->getScale(), 1.0f);
    EXPECT_TRUE(card->picture->isVisible());
  }
  CurrentAnimalConfig::destroyInstance();
}

}  // namespace
