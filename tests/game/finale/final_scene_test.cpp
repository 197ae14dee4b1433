// The final scene over the baked Bunny's modelling scene: the controls arrive with the second
// phase, done closes both scenes, back returns to a responsive lesson at its last step, the
// remote's codes, the promotion never shows the game's own set, and the camera's photo opens
// the card (or, undecodable, leaves the scene as it is).
#include <set>

#include "app/game_options.h"
#include "app/languages.h"
#include "app/lesson_opener.h"
#include "app/parameters.h"
#include "engine/core/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/key_input.h"
#include "engine/input/remote_control.h"
#include "engine/input/touch_input.h"
#include "engine/io/file_utils.h"
#include "finale/ad_animals.h"
#include "finale/final_scene.h"
#include "game/photo/photo_fixture.h"
#include "lesson/current_animal_config.h"
#include "modelling/clay.h"
#include "modelling/text_contrast.h"
#include "photo/share_scene.h"
#include "platform/photo_data.h"
#include "platform/platform_bridge.h"
#include "support/screen_labels.h"

namespace finale_test {
namespace {

class FinalSceneTest : public photo_test::PhotoTest {
 protected:
  void TearDown() override {
    GameOptions::getInstance().cameraImage.clear();
    CurrentAnimalConfig::destroyInstance();
    PhotoTest::TearDown();
  }
  // Bunny's lesson over a base scene, and the final scene pushed over it as its last step does.
  FinalScene* openFinalScene() {
    if (!LessonOpener::open("Bunny")) return nullptr;
    frames(2);
    clay = dynamic_cast<Clay*>(director->getRunningScene()->getChildren().front());
    if (!clay) return nullptr;
    clay->setFinished(true);
    engine::Scene* scene = FinalScene::createScene(clay);
    director->pushScene(scene);
    frames(1);
    return static_cast<FinalScene*>(scene->getChildren().front());
  }
  // Runs frames until the done button has arrived (at most 20 s).
  void untilDoneEnabled(FinalScene* scene) {
    for (int i = 0; i < 1200 && !scene->isDoneEnabled(); ++i)
      frames(1);
  }
  int eventsNamed(const std::string& name, const std::string& payload = "") const {
    int n = 0;
    for (const nlohmann::json& r : records("event"))
      if (r.value("name", "") == name && (payload.empty() || r.value("payload", "") == payload))
        ++n;
    return n;
  }
  Clay* clay = nullptr;
};

TEST_F(FinalSceneTest, TheDoneButtonArrivesWithTheSecondPhaseAndTheRemoteWaitsForIt) {
  FinalScene* scene = openFinalScene();
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(scene->getTimeline(), nullptr) << "Bunny has a finale";
  const Parameters& p = *Parameters::getInstance();
  const float g = p.layoutScale;
  EXPECT_GT(scene->getDoneButton()->getBoundingBox().getMinX(), float(p.visibleWidth));
  // Done by the remote is refused before the button is there.
  engine::RemoteControl::post(11);
  frames(2);
  EXPECT_EQ(director->getSceneStackSize(), 3u);
  untilDoneEnabled(scene);
  ASSERT_TRUE(scene->isDoneEnabled());
  EXPECT_TRUE(scene->getTimeline()->hasSecondPhaseStarted());
  EXPECT_NEAR(scene->getDoneButton()->getPositionX(), p.visibleWidth - 200 * g, 0.5f);
  EXPECT_NEAR(scene->getDoneButton()->getPositionY(), 195 * g, 0.5f);
  // Without a camera there is no photo button.
  EXPECT_EQ(scene->getPhotoButton(), nullptr);
  engine::RemoteControl::post(99);
  frames(2);
  EXPECT_EQ(director->getSceneStackSize(), 1u);
  EXPECT_EQ(eventsNamed("animalWillClose"), 1);
  EXPECT_EQ(CurrentAnimalConfig::instance, nullptr);
}

TEST_F(FinalSceneTest, TouchingDoneClosesBothScenes) {
  FinalScene* scene = openFinalScene();
  ASSERT_NE(scene, nullptr);
  untilDoneEnabled(scene);
  const engine::Rect done = scene->getDoneButton()->getBoundingBox();
  engine::TouchInput touches;
  touches.began(0, {done.getMidX(), done.getMidY()});
  touches.ended(0, {done.getMidX(), done.getMidY()});
  frames(2);
  EXPECT_EQ(director->getSceneStackSize(), 1u);
  EXPECT_GE(eventsNamed("AUDIO_FINISH", "LIPS"), 1);
}

TEST_F(FinalSceneTest, BackReturnsToAResponsiveLessonAtItsLastStep) {
  const struct {
    const char* how;
    std::function<void(FinalScene*)> press;
    bool silences;
  } ways[] = {
      {"back key",
       [](FinalScene*) { engine::KeyInput::released(engine::EventKeyboard::KeyCode::KEY_BACK); },
       false},
      {"remote 15", [](FinalScene*) { engine::RemoteControl::post(15); }, true},
      {"remote 100", [](FinalScene*) { engine::RemoteControl::post(100); }, true},
      {"back arrow",
       [](FinalScene* scene) {
         const engine::Rect box = scene->getBackButton()->getBoundingBox();
         engine::TouchInput touches;
         touches.began(0, {box.getMidX(), box.getMidY()});
         touches.ended(0, {box.getMidX(), box.getMidY()});
       },
       true},
  };
  for (const auto& way : ways) {
    FinalScene* scene = openFinalScene();
    ASSERT_NE(scene, nullptr) << way.how;
    frames(30);
    const int lipsBefore = eventsNamed("AUDIO_FINISH", "LIPS");
    way.press(scene);
    frames(2);
    EXPECT_EQ(director->getSceneStackSize(), 2u) << way.how;
    EXPECT_EQ(director->getRunningScene(), clay->getParent()) << way.how;
    EXPECT_FALSE(clay->isFinished()) << way.how;
    EXPECT_EQ(eventsNamed("AUDIO_FINISH", "LIPS") > lipsBefore, way.silences) << way.how;
    // The lesson answers touches again: one on the figure opens its 360 view.
    engine::TouchInput touches;
    touches.began(0, {1100, 400});
    EXPECT_TRUE(clay->isIn360()) << way.how;
    touches.ended(0, {1100, 400});
    director->popToRootScene();
    frames(1);
    CurrentAnimalConfig::destroyInstance();
  }
}

TEST_F(FinalSceneTest, WithoutAFinaleTheControlsComeAtOnceAndDoneStillWorks) {
  ASSERT_TRUE(LessonOpener::open("Bunny"));
  frames(2);
  clay = dynamic_cast<Clay*>(director->getRunningScene()->getChildren().front());
  ASSERT_NE(clay, nullptr);
  // As after "Error parsing 2": the character has no finale description.
  CurrentAnimalConfig::instance->final360.reset();
  engine::Scene* pushed = FinalScene::createScene(clay);
  director->pushScene(pushed);
  frames(1);
  auto* scene = static_cast<FinalScene*>(pushed->getChildren().front());
  EXPECT_EQ(scene->getTimeline(), nullptr);
  ASSERT_NE(scene->getFigure(), nullptr) << "the finished figure still stands there";
  frames(40);
  ASSERT_TRUE(scene->isDoneEnabled());
  engine::RemoteControl::post(11);
  frames(2);
  EXPECT_EQ(director->getSceneStackSize(), 1u);
}

TEST_F(FinalSceneTest, ThePromotionNeverShowsTheGamesOwnSet) {
  AdAnimals& table = AdAnimals::getInstance();
  ASSERT_EQ(AdAnimals::rows().size(), 11u);
  const std::string own = Parameters::getSetLinkByName("PIMLOT", false);
  ASSERT_FALSE(own.empty());
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    const AdAnimal animal = table.getRandomAdAnimal("Bunny");
    EXPECT_NE(animal.link, own);
    EXPECT_NE(std::string(AdAnimals::rows()[table.getLastIndex()].setName), "PIMLOT");
    seen.insert(animal.imageName);
  }
  EXPECT_EQ(seen.size(), 10u);  // every other row does come up
  EXPECT_EQ(seen.count("Bunny"), 0u);
}

TEST_F(FinalSceneTest, ATouchThatBeganElsewhereAndEndsOnTheBubbleDoesNothing) {
  FinalScene* scene = openFinalScene();
  ASSERT_NE(scene, nullptr);
  for (int i = 0; i < 900 && scene->getBubble()->getPositionY() < 0; ++i)
    frames(1);
  frames(60);
  const engine::Rect bubble = scene->getBubble()->getBoundingBox();
  ASSERT_GT(bubble.getMinY(), -1.0f);
  engine::TouchInput touches;
  touches.began(0, {5, 700});
  touches.ended(0, {bubble.getMidX(), bubble.getMidY()});
  auto gates = [&] {
    int n = 0;
    for (const nlohmann::json& r : records("bridge"))
      if (r.value("op", "") == "showParentControl") ++n;
    return n;
  };
  EXPECT_EQ(gates(), 0);
  touches.began(0, {bubble.getMidX(), bubble.getMidY()});
  touches.ended(0, {bubble.getMidX(), bubble.getMidY()});
  EXPECT_EQ(gates(), 1);
  bool logged = false;
  for (const nlohmann::json& r : records("analytics"))
    if (r.value("name", "") == "Open Ad character " + scene->getPromoted().imageName) logged = true;
  EXPECT_TRUE(logged);
}

// The bubble's invitation stands inside the bubble's outline, clear of its sides, its corner
// dots and its tail, in every language on the three screens we lay out for, and reads on the
// white bubble.
TEST_F(FinalSceneTest, TheInvitationStaysInsideItsBubbleAndReads) {
  for (const engine::Size screen :
       {engine::Size(1480, 720), engine::Size(2048, 1536), engine::Size(2340, 1080)}) {
    for (const std::string& code : gameLanguages()) {
      SCOPED_TRACE(std::to_string(int(screen.width)) + "x" + std::to_string(int(screen.height)) +
                   " " + code);
      useScreen(int(screen.width), int(screen.height));
      Parameters::getInstance()->setLanguage(code, false);
      FinalScene* scene = openFinalScene();
      ASSERT_NE(scene, nullptr);
      const std::vector<testing_support::ShownLabel> texts =
          testing_support::shownLabels(scene->getBubble());
      ASSERT_EQ(texts.size(), 1u);
      const engine::Rect bubble = scene->getBubble()->getBoundingBox();
      const engine::Rect ink = texts[0].ink;
      // The outline's inside: a tenth in from either side and the top, and above the tail,
      // which takes the bottom quarter of the picture.
      EXPECT_GE(ink.getMinX(), bubble.getMinX() + 0.1f * bubble.size.width) << texts[0].text;
      EXPECT_LE(ink.getMaxX(), bubble.getMaxX() - 0.1f * bubble.size.width) << texts[0].text;
      EXPECT_LE(ink.getMaxY(), bubble.getMaxY() - 0.1f * bubble.size.height) << texts[0].text;
      EXPECT_GE(ink.getMinY(), bubble.getMinY() + 0.25f * bubble.size.height) << texts[0].text;
      EXPECT_EQ(texts[0].label->getFont()->countMissing(texts[0].text), 0u);
      const engine::Color4B c = texts[0].label->getTextColor();
      EXPECT_GE(text_contrast::ratio({c.r, c.g, c.b}, {255, 255, 255}), 3.0);
      director->popScene();
      frames(1);
      director->popScene();
      frames(2);
      CurrentAnimalConfig::destroyInstance();
    }
  }
}

TEST_F(FinalSceneTest, ThePhotoButtonOpensTheCameraAndItsPictureOpensTheCard) {
  GameOptions::getInstance().cameraImage =
      engine::FileUtils::getInstance().fullPathForFilename("Shared/Finish/Rex.jpg");
  FinalScene* scene = openFinalScene();
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(scene->getPhotoButton(), nullptr);
  untilDoneEnabled(scene);
  // A picture that cannot be decoded leaves the final scene on screen.
  engine::Director::getInstance()->getEventDispatcher().dispatchCustomEvent(
      "DID_TAKE_PHOTO", new PhotoData(reinterpret_cast<const unsigned char*>("junk"), 4));
  frames(2);
  EXPECT_EQ(director->getRunningScene(), scene->getParent());
  const std::vector<uint8_t> jpeg =
      engine::FileUtils::getInstance().getDataFromFile("Shared/Finish/Rex.jpg");
  engine::Director::getInstance()->getEventDispatcher().dispatchCustomEvent(
      "DID_TAKE_PHOTO", new PhotoData(jpeg.data(), uint32_t(jpeg.size())));
  frames(2);
  ASSERT_EQ(director->getSceneStackSize(), 4u);
  EXPECT_NE(dynamic_cast<ShareScene*>(director->getRunningScene()->getChildren().front()), nullptr);
}

}  // namespace
}  // namespace finale_test
