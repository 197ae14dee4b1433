// The set carousel: reading the set list into sets and cards, the set row's geometry at rest
// and in motion, its touch rules and thresholds, the back key, the companion-set links, the
// gates and the language change. Driven frame by frame on the baked "Sets.xml" (the title set,
// this game's set of six characters and five companion sets) or on small lists of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/fonts.h"
#include "app/parameters.h"
#include "carousel_test.h"
#include "engine/core/scene.h"
#include "engine/nodes/label.h"
#include "engine/services/url_opener.h"
#include "menus/paralax_sprite.h"
#include "menus/sets.h"
#include "menus/sets_unavailable.h"
#include "modelling/text_contrast.h"
#include "platform/desktop/parent_gate.h"
#include "platform/platform_bridge.h"
#include "settings/app_settings.h"

namespace {

using menus_test::CarouselTest;

class SetsTest : public CarouselTest {
 protected:
  Sets* carousel(int width = 1480, int height = 720) {
    useScreen(width, height);
    Sets* sets = runCarousel();
    EXPECT_NE(sets, nullptr);
    return sets;
  }
  // Answers the gate on screen rightly and lets the outcome arrive.
  void passGate() {
    ParentGate* gate = ParentGate::getShown();
    ASSERT_NE(gate, nullptr);
    for (const char digit : std::to_string(gate->getFirstFactor() * gate->getSecondFactor()))
      gate->pressDigit(digit - '0');
    gate->submit();
    frames(2);
  }
  // Runs frames until the set row has come to rest.
  void settle(Sets* sets) { EXPECT_TRUE(runUntilMode(sets, Sets::SET_REST)); }
};

TEST_F(SetsTest, TheTitleSetComesFirstThenTheFilesSetsWithTheOwnSetCentred) {
  Sets* sets = carousel();
  ASSERT_NE(sets, nullptr);
  ASSERT_EQ(sets->setCount(), 7);
  const MenuSet& title = sets->sets[0];
  EXPECT_TRUE(title.titleSet);
  EXPECT_FALSE(title.current);
  EXPECT_EQ(title.name, "IMAGE:usa/title.png");
  EXPECT_EQ(title.setId, 1);
  EXPECT_FLOAT_EQ(title.nameY, 400);
  EXPECT_EQ(title.nameLabel->getString(), "");  // a picture, not a text
  EXPECT_EQ(title.nameLabel->getChildrenCount(), 1u);
  ASSERT_EQ(title.sprites.size(), 1u);
  EXPECT_FLOAT_EQ(title.sprites[0]->paralax, 0);
  EXPECT_EQ(title.node->getLocalZOrder(), 6);

  EXPECT_EQ(sets->ownSet, 1);
  EXPECT_EQ(sets->currentSet, 1);
  EXPECT_FLOAT_EQ(sets->setOffset, -1024);
  const MenuSet& own = sets->sets[1];
  EXPECT_TRUE(own.current);
  EXPECT_EQ(own.nameLabel->getString(), "Clay Friends");
  EXPECT_EQ(own.node->getLocalZOrder(), 9);
  EXPECT_EQ(dynamic_cast<engine::Label*>(own.callToAction)->getString(), "Tap to play!");
  for (int i = 2; i < 7; ++i) {
    const MenuSet& companion = sets->sets[static_cast<size_t>(i)];
    EXPECT_FALSE(companion.current) << i;
    EXPECT_FALSE(companion.installed) << i;  // a computer has no companion apps
    ASSERT_NE(companion.getButtonLabel(), nullptr) << i;
    EXPECT_EQ(companion.getButtonLabel()->getString(), "GET") << i;
    EXPECT_EQ(companion.node->getLocalZOrder(), 6) << i;
  }
  // The bottom of the screen in set-node units: half the height over the set scale.
  const float setScale = 1480.0f / 2048 * 0.88f;
  EXPECT_FLOAT_EQ(own.bottomY, -360 / setScale);
}

TEST_F(SetsTest, SixCharactersLineUpEvery682UnitsAndTheRowStartsOnTheFourth) {
  Sets* sets = carousel();
  ASSERT_NE(sets, nullptr);
  const std::vector<MenuAnimal>& animals = sets->characters[1];
  ASSERT_EQ(animals.size(), 6u);
  const char* names[] = {"BUNNY", "CATERPILLAR", "PTERO", "DRAGONFLY", "PARROT", "HEDGEHOG"};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(animals[static_cast<size_t>(k)].name, names[k]);
    EXPECT_FLOAT_EQ(sets->characterCard(1, k)->x360, 682.0f * static_cast<float>(k));
  }
  EXPECT_FLOAT_EQ(sets->charOffsetMin[1], -3410);
  EXPECT_FLOAT_EQ(sets->charOffsetMax[1], 0);
  EXPECT_FLOAT_EQ(sets->charOffset[1], -2046);
  // Sets without characters keep the values they were given before any were placed.
  EXPECT_TRUE(sets->characters[0].empty());
  EXPECT_FLOAT_EQ(sets->charOffsetMin[2], 1000000);
  EXPECT_FLOAT_EQ(sets->charOffsetMax[2], -1000000);
  EXPECT_EQ(sets->loadedChar[1], -1);
}

TEST_F(SetsTest, DecorationsDoNotCountAndTurnOffsetsAddUp) {
  useSetList(R"(<Sets>
    <Set name="TALVERO"/>
    <Set name="PIMLOT" current="true">
      <Item name="BUNNY" imgScale="0.5"><F360 offsetX="10" offsetY="7"/></Item>
      <Item name="" imgScale="0.5"><F360 offsetX="1000"/></Item>
      <Item name="PTERO" imgScale="0.5"><F360 offsetX="-20" offsetY="3"/></Item>
      <Item name="PARROT" imgScale="0.5"><F360 offsetX="5"/></Item>
    </Set>
    <Set name="GRUMBEL"><Item name="COW" imgScale="0.5"/></Set>
  </Sets>)");
  Sets* sets = carousel();
  ASSERT_NE(sets, nullptr);
  EXPECT_EQ(sets->ownSet, 2);
  ASSERT_EQ(sets->characters[2].size(), 3u);
  // k counts characters only; S adds each character's offsetX.
  EXPECT_FLOAT_EQ(sets->characterCard(2, 0)->x360, 10);
  EXPECT_FLOAT_EQ(sets->characterCard(2, 0)->y360, 7);
  EXPECT_FLOAT_EQ(sets->characterCard(2, 1)->x360, 682 - 10);
  EXPECT_FLOAT_EQ(sets->characterCard(2, 2)->x360, 1364 - 5);
  EXPECT_EQ(sets->characters[2][1].cardIndex, 2);
  // Three characters: the fourth never comes, so the row's offset stays 0.
  EXPECT_FLOAT_EQ(sets->charOffset[2], 0);
  EXPECT_FLOAT_EQ(sets->charOffsetMin[2], -1359);
  EXPECT_FLOAT_EQ(sets->charOffsetMax[2], -10);
  // A named item of a companion set is no character.
  EXPECT_TRUE(sets->characters[3].empty());
  EXPECT_FALSE(sets->sets[3].sprites[0]->isCharacter());
}

TEST_F(SetsTest, ASetListThatCannotBeReadGivesOneLineAndAPlainScreenWithAWorkingBackKey) {
  struct Case {
    const char* what;
    const char* text;  // null: no file at all
  };
  const Case cases[] = {{"missing", nullptr}, {"not XML", "<Sets><Set name=\"A\">"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    if (c.text) {
      useSetList(c.text);
    } else {
      withoutBakedAssets();
      loadLaunchSheets();
    }
    useScreen(1480, 720);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Sets::create(), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error parsing 4\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Error parsing 4\n"), out.rfind("Error parsing 4\n")) << out;
    testing::internal::CaptureStdout();
    engine::Scene* scene = Sets::createScene();
    testing::internal::GetCapturedStdout();
    director->runWithScene(scene);
    frames(1);
    ASSERT_FALSE(scene->getChildren().empty());
    auto* plain = dynamic_cast<SetsUnavailable*>(scene->getChildren().front());
    ASSERT_NE(plain, nullptr);
    auto* line = dynamic_cast<engine::Label*>(plain->getMessage());
    ASSERT_NE(line, nullptr);
    if (c.text) {
      EXPECT_EQ(line->getString(),
                "The characters could not be loaded.\nPlease reinstall the game.");
    }
    EXPECT_FALSE(director->isEnding());
    backKey();
    EXPECT_TRUE(director->isEnding());
  }
}

TEST_F(SetsTest, FramesMissingFromTheAtlasesAreNamedOnceEachAndSkipped) {
  useSetList(R"(<Sets><Set name="PIMLOT" current="true">
    <Item name="BUNNY" imgScale="0.5"><img src="Bunny_card.png"/><blurImg src="nope_b.png"/>
      <F360><img src="Bunny_car_00.png"/><img src="gone.png"/><img src="Bunny_car_01.png"/></F360>
      <Animation><img src="missing_idle.png"/></Animation></Item></Set></Sets>)");
  useScreen(1480, 720);
  testing::internal::CaptureStderr();
  Sets* sets = runCarousel();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(sets, nullptr);
  ParalaxSprite* bunny = sets->characterCard(1, 0);
  EXPECT_EQ(bunny->turnFrames.size(), 2u);
  EXPECT_TRUE(bunny->idleFrames.empty());
  for (const char* line :
       {"Sets.xml: frame \"nope_b.png\" is not in the carousel atlases; shown empty\n",
        "Sets.xml: turning frame \"gone.png\" is not in the carousel atlases; skipped\n",
        "Sets.xml: idle frame \"missing_idle.png\" is not in the carousel atlases; skipped\n"}) {
    const size_t at = err.find(line);
    EXPECT_NE(at, std::string::npos) << line << err;
    EXPECT_EQ(err.find(line, at + 1), std::string::npos) << line;
  }
  // Two turning frames: the row asks for index 0 or 1, never past the last.
  tap(740, 360);
  EXPECT_TRUE(runUntilMode(sets, Sets::CHAR_REST));
  EXPECT_EQ(bunny->getTurnSprite()->getSpriteFrame(), bunny->turnFrames[1].get());
  frames(60);  // the idle loop without frames still plays its turn
}

TEST_F(SetsTest, AThousandSetsStillBuildAndTheRowReachesTheLast) {
  std::string text = "<Sets><Set name=\"PIMLOT\" current=\"true\"/>";
  for (int i = 0; i < 1000; ++i)
    text += "<Set name=\"S" + std::to_string(i) + "\"><Item imgScale=\"0.5\"/></Set>";
  useSetList(text + "</Sets>");
  testing::internal::CaptureStderr();
  Sets* sets = carousel();
  testing::internal::GetCapturedStderr();
  ASSERT_NE(sets, nullptr);
  EXPECT_EQ(sets->setCount(), 1002);
  sets->setOffset = -1001 * 1024;
  sets->onFinishRotate();
  EXPECT_EQ(sets->currentSet, 1001);
  sets->swipeRight();
  settle(sets);
  EXPECT_EQ(sets->currentSet, 1001);
  EXPECT_FLOAT_EQ(sets->setOffset, -1001 * 1024);
}

TEST_F(SetsTest, TheRowLiesOnAParabolaShrinksAndBlursAwayFromTheCentre) {
  struct Case {
    float setOffset;
    int set;
    float x;
    bool visible;
    bool blurred;
  };
  const Case cases[] = {
      {-1024, 1, 0, true, false},    {-1024, 2, 1024, true, true},
      {-1024, 0, -1024, true, true}, {-1024, 4, 3072, false, true},
      {-1024, 3, 2048, true, true},  {-1792, 1, -768, true, true},  // |x| / 1024 = 0.75
      {-1791, 1, -767, true, false}, {-1024 - 100, 2, 924, true, true},
  };
  for (const bool narrow : {false, true}) {
    SCOPED_TRACE(narrow ? "narrow" : "wide");
    if (narrow) {
      TearDown();
      SetUp();
    }
    Sets* sets = narrow ? carousel(1024, 768) : carousel(1480, 720);
    ASSERT_NE(sets, nullptr);
    EXPECT_EQ(Parameters::getInstance()->narrowScreen, narrow);
    for (const Case& c : cases) {
      SCOPED_TRACE("offset " + std::to_string(c.setOffset) + " set " + std::to_string(c.set));
      sets->setOffset = c.setOffset;
      sets->arrange();
      const MenuSet& set = sets->sets[static_cast<size_t>(c.set)];
      EXPECT_FLOAT_EQ(set.node->getPositionX(), c.x);
      EXPECT_FLOAT_EQ(set.node->getPositionY(), 0.00008f * c.x * c.x);
      EXPECT_EQ(set.node->isVisible(), c.visible);
      const float k = (1 - std::fabs(c.x) / 2048) * (narrow ? 1.0f : 0.88f);
      EXPECT_FLOAT_EQ(set.node->getScale(), k);
      for (ParalaxSprite* card : set.sprites) {
        EXPECT_EQ(card->blurred->isVisible(), c.blurred);
        EXPECT_EQ(card->picture->isVisible(), !c.blurred);
        // Parallax: the card slides by its factor times the set's place.
        EXPECT_FLOAT_EQ(card->getPositionX(), c.x * card->paralax + card->restX);
      }
    }
  }
}

TEST_F(SetsTest, CardsTheParallaxSlidesOffTheScreenAreNotDrawn) {
  Sets* sets = carousel();
  ASSERT_NE(sets, nullptr);
  for (ParalaxSprite* card : sets->sets[1].sprites)
    EXPECT_TRUE(card->isVisible());
  // The title set's plate peeks in at the left edge; the next set's figures are far right.
  EXPECT_TRUE(sets->sets[0].sprites[0]->isVisible());
  for (ParalaxSprite* card : sets->sets[2].sprites)
    EXPECT_FALSE(card->isVisible());
  sets->setOffset = -2048;
  sets->arrange();
  for (ParalaxSprite* card : sets->sets[2].sprites)
    EXPECT_TRUE(card->isVisible());
  // At rest, only the current set's title and button are shown; the others wait off screen.
  sets->onFinishRotate();
  for (int i = 0; i < sets->setCount(); ++i) {
    EXPECT_EQ(sets->sets[static_cast<size_t>(i)].nameLabel->isVisible(), i == 2) << i;
    if (!sets->sets[static_cast<size_t>(i)].current) {
      EXPECT_EQ(sets->sets[static_cast<size_t>(i)].callToAction->isVisible(), i == 2) << i;
    }
  }
}

TEST_F(SetsTest, TheCurrentTitleRisesAndItsButtonSinksAsTheSetLeavesTheCentre) {
  Sets* sets = carousel();
  ASSERT_NE(sets, nullptr);
  sets->currentSet = 2;
  struct Case {
    float setOffset;
    float d;
  };
  for (const Case& c :
       {Case{-2048 + 256, 375}, Case{-2048 + 1024, 1500}, Case{-2048 + 2000, 2000}}) {
    sets->setOffset = c.setOffset;
    sets->arrange();
    const MenuSet& set = sets->sets[2];
    EXPECT_FLOAT_EQ(set.nameLabel->getPositionY(), set.nameY + c.d) << c.setOffset;
    EXPECT_FLOAT_EQ(set.callToAction->getPositionY(), set.bottomY - c.d) << c.setOffset;
  }
}

TEST_F(SetsTest, AMoveGoes50UnitsAFrameAndComesToRestOnTheTargetSet) {
  Sets* sets = carousel();
  ASSERT_NE(sets, nullptr);
  sets->shift(-2048);
  EXPECT_EQ(sets->mode, Sets::SET_MOVING);
  std::vector<float> offsets;
  for (int i = 0; i < 40 && sets->mode == Sets::SET_MOVING; ++i) {
    frames(1);
    offsets.push_back(sets->setOffset);
  }
  ASSERT_GE(offsets.size(), 3u);
  for (size_t i = 0; i + 1 < offsets.size(); ++i)
    EXPECT_FLOAT_EQ(offsets[i], -1024 - 50 * static_cast<float>(i + 1)) << i;
  EXPECT_FLOAT_EQ(sets->setOffset, -2048);
  EXPECT_EQ(sets->mode, Sets::SET_REST);
  EXPECT_EQ(sets->currentSet, 2);
  EXPECT_EQ(offsets.size(), 21u);  // 20 steps of 50, then the last 24 at once
  // The same move asked for while one runs leaves the running one alone.
  sets->shift(0);
  frames(1);
  sets->shift(-4096);
  settle(sets);
  EXPECT_EQ(sets->currentSet, 0);
}

TEST_F(SetsTest, SwipesPastEitherEndStopAt250AndComeBack) {
  Sets* sets = carousel();
  ASSERT_NE(sets, nullptr);
  // A quick swipe left on the title set does not move the row.
  sets->setOffset = 0;
  sets->onFinishRotate();
  sets->swipeLeft();
  settle(sets);
  EXPECT_FLOAT_EQ(sets->setOffset, 0);
  // On the last set: up to 250 past it, then back at 50 a frame.
  sets->setOffset = -6 * 1024;
  sets->onFinishRotate();
  sets->swipeRight();
  float furthest = 0;
  for (int i = 0; i < 60 && sets->mode != Sets::SET_REST; ++i) {
    frames(1);
    furthest = std::min(furthest, sets->setOffset);
  }
  EXPECT_FLOAT_EQ(furthest, -7 * 1024 + 774);
  EXPECT_FLOAT_EQ(sets->setOffset, -6 * 1024);
  EXPECT_EQ(sets->currentSet, 6);
}

TEST_F(SetsTest, TouchRulesOfTheSetRow) {
  // Screen 1480 wide: the edge bands end at 185 and begin at 1295.
  struct Case {
    const char* what;
    float x0, x1;
    int frames;  // between down and up
    int id;
    int mode;        // just after the release
    int currentSet;  // once at rest
  };
  const Case cases[] = {
      {"tap in the middle opens the own set", 740, 740, 2, 0, Sets::OPENING, 1},
      {"a tap 25 units wide is still a tap", 740, 765, 2, 0, Sets::OPENING, 1},
      {"26 units to the right is a swipe left", 740, 766, 2, 0, Sets::SET_MOVING, 0},
      {"26 units to the left is a swipe right", 740, 714, 2, 0, Sets::SET_MOVING, 2},
      {"a tap at the right edge swipes right", 1300, 1300, 2, 0, Sets::SET_MOVING, 2},
      {"a tap at the left edge swipes left", 180, 180, 2, 0, Sets::SET_MOVING, 0},
      {"a slow tap comes back to the nearest set", 740, 740, 20, 0, Sets::SET_MOVING, 1},
      {"a second finger is ignored", 740, 740, 2, 1, Sets::SET_REST, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Sets* sets = carousel();
    ASSERT_NE(sets, nullptr);
    down(c.x0, 360, c.id);
    frames(c.frames);
    if (c.x1 != c.x0) move(c.x1, 360, c.id);
    up(c.x1, 360, c.id);
    EXPECT_EQ(sets->mode, c.mode);
    if (c.mode == Sets::OPENING) continue;
    settle(sets);
    EXPECT_EQ(sets->currentSet, c.currentSet);
  }
}

TEST_F(SetsTest, TouchesAreIgnoredWhileLockedOrMoving) {
  Sets* sets = carousel();
  ASSERT_NE(sets, nullptr);
  sets->setInputLocked(true);
  tap(740, 360);
  EXPECT_EQ(sets->mode, Sets::SET_REST);
  sets->setInputLocked(false);
  sets->swipeRight();
  frames(1);
  tap(740, 360);  // during motion: no opening of whatever set passes
  EXPECT_EQ(sets->mode, Sets::SET_MOVING);
  settle(sets);
  EXPECT_EQ(sets->currentSet, 2);
}

TEST_F(SetsTest, ADragFollowsTheFingerAndSlowsPastTheEnds) {
  Sets* sets = carousel();
  ASSERT_NE(sets, nullptr);
  const float stage = 1480.0f / 2048;
  down(740, 360);
  frames(20);  // past 300 ms, so small moves count
  move(700, 360);
  EXPECT_FLOAT_EQ(sets->setOffset, -1024 + (-40) * 1.5f * 0.5f / stage);
  // Far to the right: past the title set, every move counts less, and the row stops at 250.
  float x = 700;
  float previous = sets->setOffset;
  float lastGain = 1e9f;
  for (int i = 0; i < 200; ++i) {
    x += 20;
    move(x, 360);
    const float gain = sets->setOffset - previous;
    if (previous > 0 && sets->setOffset < 250) {
      EXPECT_LE(gain, lastGain + 1e-3f);
      lastGain = gain;
    }
    previous = sets->setOffset;
  }
  EXPECT_FLOAT_EQ(sets->setOffset, 250);
  up(x, 360);
  settle(sets);
  EXPECT_FLOAT_EQ(sets->setOffset, 0);
  EXPECT_EQ(sets->currentSet, 0);
}

TEST_F(SetsTest, TheBackKeyEndsTheGameOnlyFromTheSetRow) {
  struct Case {
    int mode;
    bool ends;
  };
  for (const Case& c :
       {Case{Sets::SET_REST, true}, Case{Sets::SET_MOVING, true}, Case{Sets::OPENING, false},
        Case{Sets::CHAR_MOVING, false}, Case{Sets::SETTINGS, false}}) {
    SCOPED_TRACE(c.mode);
    TearDown();
    SetUp();
    Sets* sets = carousel();
    ASSERT_NE(sets, nullptr);
    sets->mode = c.mode;
    backKey();
    EXPECT_EQ(director->isEnding(), c.ends);
    EXPECT_EQ(sets->mode, c.mode);
  }
}

TEST_F(SetsTest, ACompanionSetsButtonLeadsToItsStorePageBehindTheGate) {
  Sets* sets = carousel();
  ASSERT_NE(sets, nullptr);
  sets->shift(-2048);
  settle(sets);
  frames(60);  // the button lands
  const MenuSet& talvero = sets->sets[2];
  ASSERT_EQ(talvero.name, "TALVERO");
  // Beside the button the tap does nothing.
  tap(740, 360);
  const std::vector<std::string> before = bridgeOps();
  EXPECT_EQ(std::count(before.begin(), before.end(), "showParentControl"), 0);
  const engine::Vec2 button =
      talvero.node->convertToWorldSpace(talvero.callToAction->getPosition());
  const engine::Vec2 onButton(button.x, std::max(5.0f, button.y + 10));
  testing::internal::CaptureStdout();
  tap(onButton.x, onButton.y);
  testing::internal::GetCapturedStdout();
  std::vector<nlohmann::json> gates;
  for (const nlohmann::json& record : records("bridge"))
    if (record.value("op", "") == "showParentControl" && record.contains("url"))
      gates.push_back(record);
  ASSERT_EQ(gates.size(), 1u);
  EXPECT_EQ(gates[0].value("url", ""),
            "https://play.google.com/store/apps/details?id=com.glebnik.talvero");
  const std::vector<std::string> names = analyticsNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "Open AppStore TALVERO"), 1);
}

TEST_F(SetsTest, TheTitleSetLeadsToTheClayKitAndMoreAppsAndSettingsWaitForTheGate) {
  Sets* sets = carousel();
  ASSERT_NE(sets, nullptr);
  sets->shift(0);
  settle(sets);
  tap(740, 360);
  std::vector<nlohmann::json> gates;
  for (const nlohmann::json& record : records("bridge"))
    if (record.value("op", "") == "showParentControl" && record.contains("url"))
      gates.push_back(record);
  ASSERT_EQ(gates.size(), 1u);
  EXPECT_EQ(gates[0].value("url", ""), "https://glebnik.com/clay-kit");
  std::vector<std::string> names = analyticsNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "Open Amazon https://glebnik.com/clay-kit"), 1);

  // The gate on screen takes every touch; closed unanswered, it opens nothing.
  ASSERT_NE(ParentGate::getShown(), nullptr);
  EXPECT_EQ(ParentGate::getShown()->getUrl(), "https://glebnik.com/clay-kit");
  ParentGate::getShown()->cancel();
  frames(2);

  // More apps: the action waits behind the gate and runs only once it is passed.
  const engine::Vec2 hand = sets->getMoreAppsButton()->getPosition();
  tap(hand.x, hand.y + 5);
  ASSERT_TRUE(static_cast<bool>(PlatformBridge::parentControlCallback));
  names = analyticsNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "Open MoreApps"), 0);
  passGate();
  names = analyticsNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "Open MoreApps"), 1);
  int moreApps = 0;  // the bridge's own record, not the desktop's outcome
  for (const nlohmann::json& record : records("bridge"))
    moreApps += record.value("op", "") == "showMoreApps" && record.contains("lang");
  EXPECT_EQ(moreApps, 1);
  EXPECT_EQ(engine::UrlOpener::getInstance().getOpenedUrls().size(), 1u);  // the maker's page

  // Settings: logged at the release; the panel lies over the carousel once the gate is passed,
  // and its closing gives the set row back.
  const engine::Vec2 gear = sets->getSettingsButton()->getPosition();
  tap(gear.x, gear.y);
  names = analyticsNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "Open Settings"), 1);
  EXPECT_EQ(AppSettings::instance, nullptr);
  passGate();
  ASSERT_NE(AppSettings::instance, nullptr);
  EXPECT_EQ(AppSettings::instance->getParent(), static_cast<engine::Node*>(sets));
  EXPECT_EQ(sets->mode, Sets::SETTINGS);
  AppSettings::instance->closeAppSettings();
  EXPECT_EQ(AppSettings::instance->getParent(), nullptr);
  EXPECT_EQ(sets->mode, Sets::SET_REST);
  // A press on a button released elsewhere does nothing but end the touch.
  down(gear.x, gear.y);
  up(740, 700);
  names = analyticsNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "Open Settings"), 1);
}

TEST_F(SetsTest, ALanguageChangeRelabelsEverythingInTheNewMenuFont) {
  Sets* sets = carousel();
  ASSERT_NE(sets, nullptr);
  Parameters::getInstance()->setLanguage("BR", false);
  EXPECT_EQ(sets->sets[1].nameLabel->getString(), "Amigos de massinha");
  EXPECT_EQ(sets->sets[2].nameLabel->getString(), "Dinossauros");
  EXPECT_EQ(sets->sets[2].getButtonLabel()->getString(), "BAIXAR");
  EXPECT_EQ(sets->sets[0].getButtonLabel()->getString(), "BAIXAR");
  EXPECT_EQ(sets->sets[0].nameLabel->getString(), "");  // the picture title keeps no text
  EXPECT_EQ(dynamic_cast<engine::Label*>(sets->sets[1].callToAction)->getString(),
            "Toque para brincar!");
  EXPECT_EQ(sets->characterCard(1, 0)->nameLabel->getString(), "Coelhinho");
  Parameters::getInstance()->setLanguage("JP", false);
  const std::string font = sets->characterCard(1, 0)->nameLabel->getTTFConfig().fontFilePath;
  EXPECT_NE(font, kLatinMenuFont);
  EXPECT_EQ(sets->getMoreAppsLabel()->getTTFConfig().fontFilePath, font);
  EXPECT_EQ(sets->sets[2].nameLabel->getTTFConfig().fontFilePath, font);
}

TEST_F(SetsTest, EveryTitleFitsTheScreenInEveryLanguage) {
  Sets* sets = carousel(2340, 1080);
  ASSERT_NE(sets, nullptr);
  for (const char* language :
       {"EN", "BR", "RU", "UA", "DE", "FR", "SP", "IT", "PT", "SE", "JP", "KR", "CH"}) {
    Parameters::getInstance()->setLanguage(language, false);
    for (int i = 1; i < sets->setCount(); ++i) {
      const engine::Label* title = sets->sets[static_cast<size_t>(i)].nameLabel;
      EXPECT_LE(title->getContentSize().width * title->getScale(), MenuSet::TITLE_WIDTH)
          << language << " " << title->getString();
      EXPECT_GT(title->getContentSize().width, 0) << language << " set " << i;
    }
  }
}

// Titles, the invitation and the characters' names stand on the pale background. Each must
// read at 3:1, whatever colours the set list gives (the orange and lime names are paler).
TEST_F(SetsTest, EveryTitleAndNameReadsOnTheBackground) {
  Sets* sets = carousel();
  ASSERT_NE(sets, nullptr);
  int names = 0;
  for (int i = 1; i < sets->setCount(); ++i) {
    const MenuSet& set = sets->sets[static_cast<size_t>(i)];
    EXPECT_GE(text_contrast::ratio(set.nameLabel->getColor(), MenuSet::TITLE_GROUND),
              text_contrast::LARGE_TEXT)
        << set.nameLabel->getString();
    if (!set.current) continue;
    const auto* invitation = dynamic_cast<const engine::Label*>(set.callToAction);
    ASSERT_NE(invitation, nullptr);
    EXPECT_GE(text_contrast::ratio(invitation->getColor(), MenuSet::TITLE_GROUND),
              text_contrast::LARGE_TEXT);
    for (const ParalaxSprite* card : set.sprites) {
      if (!card->nameLabel) continue;
      ++names;
      EXPECT_GE(text_contrast::ratio(card->nameLabel->getColor(), MenuSet::TITLE_GROUND),
                text_contrast::LARGE_TEXT)
          << card->name;
    }
  }
  EXPECT_EQ(names, 6);
}

}  // namespace

// "More apps" stands on two lines pulled close together; in no language do the lines' glyphs
// come closer than a tenth of the size (the Japanese and Korean ones once touched), and the
// Latin-script languages keep the full pull.
TEST_F(SetsTest, TheMoreAppsLinesKeepApartInEveryLanguage) {
  Sets* sets = carousel();
  ASSERT_NE(sets, nullptr);
  for (const char* language :
       {"EN", "BR", "RU", "UA", "DE", "FR", "SP", "IT", "PT", "SE", "JP", "KR", "CH"}) {
    SCOPED_TRACE(language);
    Parameters::getInstance()->setLanguage(language, false);
    const engine::Label* label = sets->getMoreAppsLabel();
    const engine::LabelLayout& layout = label->getLayout();
    ASSERT_EQ(layout.lineInks.size(), 2u) << label->getString();
    const float size = label->getTTFConfig().fontSize;
    EXPECT_GE(layout.lineInks[0].getMinY() - layout.lineInks[1].getMaxY(), 0.1f * size - 0.01f)
        << label->getString();
    if (std::string("JP KR CH").find(language) == std::string::npos) {
      EXPECT_FLOAT_EQ(label->getLineSpacing(), -10) << label->getString();
    }
  }
}
