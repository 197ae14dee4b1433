// The character cards: the change into the character view and back, the resource events that
// reach a card only while it waits, and the name it posts with "OPEN_CHAR".
#include <gtest/gtest.h>

#include "app/parameters.h"
#include "app/texture_loader.h"
#include "carousel_test.h"
#include "engine/core/scene.h"
#include "engine/input/event_custom.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener_custom.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "menus/paralax_sprite.h"
#include "modelling/status_bar.h"

namespace {

// Builds one card by hand, without a set list, and reads the names it posted back from the trace.
class ParalaxSpriteTest : public menus_test::CarouselTest {
 protected:
  // A character card of Bunny's baked frames, on a running scene.
  ParalaxSprite* bunnyCard(const std::string& name = "BUNNY", int turnFrames = 19) {
    useScreen(1480, 720);
    engine::Scene* scene = runScene();
    // What the loader prints is captured and dropped, which keeps it out of the test's output.
    testing::internal::CaptureStdout();
    TextureLoader::loadEveryGroup("Carousel/Textures.xml", "SD");
    testing::internal::GetCapturedStdout();
    // The 3 becomes the card's z-order, -520 its resting x, and the image scale 0.5 gives an open
    // scale of 1 / 0.5 = 2.
    ParalaxSprite* card =
        ParalaxSprite::create("Bunny_card.png", "Bunny_card_b.png", 1, 3, {-520, -60}, name, 0.5f);
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    for (int i = 0; i < turnFrames; ++i) {
      char frame[32];
      // There are baked pictures 00 to 18, so the index stops at 18: the default 19 frames use
      // each picture once, while 21 would show picture 18 three times.
      std::snprintf(frame, sizeof frame, "Bunny_car_%02d.png", std::min(i, 18));
      card->turnFrames.emplace_back(cache.getSpriteFrameByName(frame));
    }
    card->idleFrames.emplace_back(cache.getSpriteFrameByName("Bunny_idle_00.png"));
    card->offsetX = 10;
    card->offsetY = 20;
    // Comes after the frames and offsets are filled in, because the card's starting turn frame is
    // taken from that list.
    card->initCurrent("d9487a", "1e8d8f", "5ce5e5", 0, 40, 0, "", "Bunny_idle");
    card->setScale(Parameters::getInstance()->carouselScale);
    scene->addChild(card);
    return card;
  }
  // Reads the whole trace each time, so the result holds every name posted since the trace began,
  // in order, and not just those since the last call.
  std::vector<std::string> openChars() const {
    std::vector<std::string> names;
    for (const nlohmann::json& record : records("event"))
      if (record.value("name", "") == "OPEN_CHAR") names.push_back(record.value("payload", ""));
    return names;
  }
};

TEST_F(ParalaxSpriteTest, ACardKeepsItsPlaceOrderAndOpenScale) {
  ParalaxSprite* card = bunnyCard();
  EXPECT_FLOAT_EQ(card->openScale, 2.0f);
  EXPECT_EQ(card->getLocalZOrder(), 3);
  EXPECT_FLOAT_EQ(card->restX, -520);
  EXPECT_EQ(card->picture->getLocalZOrder(), 0);
  EXPECT_EQ(card->blurred->getLocalZOrder(), 1);
  EXPECT_FLOAT_EQ(card->blurred->getScale(), 4.0f);
  EXPECT_EQ(card->holder->getLocalZOrder(), 2);
  // 19 turning frames start the character view on frame 9; the interval 0 stays 0.
  EXPECT_EQ(card->getTurnSprite()->getSpriteFrame(), card->turnFrames[9].get());
  EXPECT_EQ(card->getTurnSprite()->getOpacity(), 0);
  EXPECT_FALSE(card->getIdleSprite()->isVisible());
  EXPECT_FLOAT_EQ(card->interval, 0);
  EXPECT_FLOAT_EQ(card->shiftY, 20);
  EXPECT_EQ(card->nameLabel->getString(), "Bunny");
  // The first colour given to initCurrent, "d9487a", colours the name; the second, "1e8d8f",
  // supplies the start colour checked below, its red byte 0x1e scaled to the range 0 to 1.
  EXPECT_EQ(card->nameLabel->getColor(), (engine::Color3B{0xd9, 0x48, 0x7a}));
  EXPECT_FLOAT_EQ(card->nameLabel->getPositionY(), -200);
  EXPECT_FLOAT_EQ(card->nameLabel->getGlobalZOrder(), 3.0f);
  EXPECT_FLOAT_EQ(card->startColor.x, 0x1e / 255.0f);
  // A zero image scale would make the open picture endless; it stays at its size.
  ParalaxSprite* flat = ParalaxSprite::create("Bunny_card.png", "", 0, 0, {0, 0}, "", 0);
  EXPECT_FLOAT_EQ(flat->openScale, 1.0f);
}

// Plays the change in both directions and compares the end states: the card's picture and its
// turning sprite swap opacity, 255 against 0, and the picture grows to the open scale 2 and
// shrinks back to 1.
TEST_F(ParalaxSpriteTest, TheCharacterViewComesAndGoes) {
  ParalaxSprite* card = bunnyCard();
  // The target scale is 0.8 * 2 = 1.6, and 4 is the turn frame to begin on. That frame is already
  // set before any frame of the director runs, replacing the middle frame 9.
  card->runAction(card->getAlphaAimationTo(0.8f * 2, 4));
  EXPECT_EQ(card->getTurnSprite()->getSpriteFrame(), card->turnFrames[4].get());
  frames(13);  // 0.2 s and a frame
  EXPECT_FLOAT_EQ(card->getScale(), 1.6f);
  EXPECT_FLOAT_EQ(card->picture->getScale(), 2.0f);
  EXPECT_FLOAT_EQ(card->picture->getPositionX(), 10);
  EXPECT_FLOAT_EQ(card->picture->getPositionY(), 40);
  EXPECT_EQ(card->picture->getOpacity(), 0);
  EXPECT_EQ(card->getTurnSprite()->getOpacity(), 255);
  // Made opaque first, since otherwise the check for 0 after the call could pass without the call
  // having changed anything.
  card->nameLabel->setOpacity(255);
  card->runAction(card->getAlphaAimationBack());
  EXPECT_EQ(card->nameLabel->getOpacity(), 0);  // at once, before the action runs
  frames(14);
  EXPECT_FLOAT_EQ(card->getScale(), 2.0f);
  EXPECT_FLOAT_EQ(card->picture->getScale(), 1.0f);
  // A small tolerance, as the move back from 10 may end a rounding error away from 0.
  EXPECT_NEAR(card->picture->getPositionX(), 0, 1e-4);
  EXPECT_EQ(card->picture->getOpacity(), 255);
  EXPECT_EQ(card->getTurnSprite()->getOpacity(), 0);
}

TEST_F(ParalaxSpriteTest, ResourceEventsReachOnlyAWaitingCard) {
  struct Case {
    int status;
    bool posted;
    bool barShownAfterASecond;
    float progressAfter;
  };
  // Statuses 0 and 2 post the name, 1 and 7 do not. The bar keeps its 0.5 after 0 and 7, drops to
  // 0 after 1 and fills to 1 after 2; only 7 leaves it showing.
  const Case cases[] = {{0, true, false, 0.5f},
                        {1, false, false, 0.0f},
                        {2, true, false, 1.0f},
                        {7, false, true, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Each case needs a fresh fixture: names posted by an earlier case would otherwise still be in
    // the trace, and the check below that none were posted would fail.
    TearDown();
    SetUp();
    ParalaxSprite* card = bunnyCard("bUNNY");
    engine::EventDispatcher& dispatcher = director->getEventDispatcher();
    // Both events arrive before loading starts and must be ignored. Status 2 is a good probe,
    // because a waiting card would answer it by posting its name.
    dispatcher.dispatchCustomEvent("ANDROID_ODR_PROGRESS", 0.3f);
    dispatcher.dispatchCustomEvent("ANDROID_ODR_STATUS", 2);
    EXPECT_FALSE(card->progressBar->isVisible());
    EXPECT_TRUE(openChars().empty());
    card->startLoadODR();
    dispatcher.dispatchCustomEvent("ANDROID_ODR_PROGRESS", 0.5f);
    EXPECT_TRUE(card->progressBar->isVisible());
    EXPECT_FLOAT_EQ(card->progressBar->getProgress(), 0.5f);
    dispatcher.dispatchCustomEvent("ANDROID_ODR_STATUS", c.status);
    // The wait ends as soon as a status arrives, whichever it is; the bar is judged only after the
    // 60 frames that follow.
    EXPECT_FALSE(card->loading);
    frames(60);
    EXPECT_EQ(card->progressBar->isVisible(), c.barShownAfterASecond);
    EXPECT_FLOAT_EQ(card->progressBar->getProgress(), c.progressAfter);
    // "OPEN_CHAR" carries the name with only its first letter in upper case.
    EXPECT_EQ(openChars(),
              c.posted ? std::vector<std::string>{"Bunny"} : std::vector<std::string>{});
    // After the first status the card hears nothing more.
    dispatcher.dispatchCustomEvent("ANDROID_ODR_STATUS", 0);
    // Status 0 would post the name if the card still listened, so an unchanged count shows that it
    // does not.
    EXPECT_EQ(openChars().size(), c.posted ? 1u : 0u);
  }
}

TEST_F(ParalaxSpriteTest, NamesForFoldersAndEvents) {
  struct Case {
    const char* name;
    const char* capitalized;
  };
  // The rest of the name is lowered as well as the first letter raised, so "pTERO" gives "Ptero".
  // An empty name stays empty.
  for (const Case& c : {Case{"BUNNY", "Bunny"}, Case{"bunny", "Bunny"}, Case{"", ""},
                        Case{"X", "X"}, Case{"pTERO", "Ptero"}})
    EXPECT_EQ(capitalizedName(c.name), c.capitalized);
}

}  // namespace
