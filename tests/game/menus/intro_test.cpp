// The intro: its scale table, the logo's place, the baked atlas it plays, and its timeline under
// the fixed-step director (jingle at 0.5 s, still until 0.8 s, 70 frames of 0.033 s, then the
// carousel is asked for).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/parameters.h"
#include "engine/core/scene.h"
#include "engine/input/event_keyboard.h"
#include "engine/input/key_input.h"
#include "engine/input/touch_input.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/render/texture2d.h"
#include "menus/intro.h"
#include "menus/sets.h"
#include "menus_test.h"

namespace {

constexpr double kStill = 0.8;
constexpr double kPerFrame = 0.033;
constexpr double kEnd = kStill + 70 * kPerFrame;  // 3.11 s

class IntroTest : public menus_test::MenusTest {
 protected:
  static Intro* introOf(engine::Scene* scene) {
    if (scene->getChildren().empty()) return nullptr;
    return dynamic_cast<Intro*>(scene->getChildren().front());
  }
  static engine::Sprite* logoOf(Intro* intro) {
    return dynamic_cast<engine::Sprite*>(intro->getChildByTag(Intro::LOGO_TAG));
  }
};

TEST_F(IntroTest, ScaleFollowsTheVisibleHeight) {
  struct Case {
    int height;
    float scale;
  };
  const Case cases[] = {{640, 0.64f},    {750, 0.64f},           {768, 0.5f},
                        {1242, 1.0f},    {1536, 1.0f},           {1080, 0.703125f},
                        {720, 0.46875f}, {2048, 2048 / 1536.0f}, {1200, 0.78125f}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(Intro::scaleForHeight(c.height), c.scale) << "height " << c.height;
}

TEST_F(IntroTest, TheLogoStandsInTheMiddleOfAWhiteLayerAtTheScreensScale) {
  struct Case {
    int width, height;
    float scale;
  };
  for (const Case& c : {Case{1024, 768, 0.5f}, Case{1920, 1080, 0.703125f}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    useScreen(c.width, c.height);
    engine::Scene* scene = Intro::createScene();
    Intro* intro = introOf(scene);
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->getContentSize(), engine::Size(c.width, c.height));
    EXPECT_EQ(intro->getColor(), engine::Color3B::WHITE);
    EXPECT_EQ(intro->getOpacity(), 255);
    engine::Sprite* logo = logoOf(intro);
    ASSERT_NE(logo, nullptr);
    EXPECT_FLOAT_EQ(logo->getScale(), c.scale);
    EXPECT_EQ(logo->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(logo->getPosition(), engine::Vec2(c.width * 0.5f, c.height * 0.5f));
    EXPECT_EQ(logo->getLocalZOrder(), 1);
    EXPECT_EQ(logo->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance().getSpriteFrameByName("TOBRIK_logo_00.jpg"));
    EXPECT_FALSE(intro->isFinished());
  }
}

TEST_F(IntroTest, TheBakedAtlasHoldsAllSeventyFramesOnOneEtc1Texture) {
  useScreen(2340, 1080);
  Intro* intro = introOf(Intro::createScene());
  ASSERT_NE(intro, nullptr);
  const auto& frames = intro->getFrames();
  ASSERT_EQ(frames.size(), 70u);
  engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
  for (int i = 0; i < 70; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "TOBRIK_logo_%02d.jpg", i);
    EXPECT_EQ(frames[i].get(), cache.getSpriteFrameByName(name)) << name;
    EXPECT_EQ(frames[i]->getTexture(), frames[0]->getTexture()) << name;
  }
  engine::Texture2D* texture = frames[0]->getTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->getPixelFormat(), engine::PixelFormat::ETC1);
  // Every frame keeps the size it was drawn at, however tightly it is trimmed in the page.
  for (const auto& frame : frames)
    EXPECT_EQ(frame->getOriginalSize(), frames[0]->getOriginalSize());
  EXPECT_NE(frames[0]->getRect(), frames[69]->getRect());  // the empty table, the whole name
}

TEST_F(IntroTest, TimelineJingleStillLogoSeventyFramesThenTheCarousel) {
  useScreen(2340, 1080);
  engine::Scene* scene = Intro::createScene();
  // Kept alive past the moment the carousel replaces the intro.
  const engine::RefPtr<Intro> intro(introOf(scene));
  ASSERT_NE(intro, nullptr);
  const engine::RefPtr<engine::Sprite> logo(logoOf(intro.get()));
  ASSERT_NE(logo, nullptr);
  const std::vector<engine::RefPtr<engine::SpriteFrame>> frames = intro->getFrames();
  ASSERT_EQ(frames.size(), 70u);
  director->runWithScene(scene);

  std::vector<engine::SpriteFrame*> shown;  // each frame as it first appears
  double finishedAt = -1;
  double carouselAt = -1;
  while (director->getTotalTime() < 4.0) {
    const double stamp = director->getTotalTime();  // what the trace stamps this frame with
    director->mainLoop();
    if (intro->isFinished() && finishedAt < 0) finishedAt = stamp;
    if (director->getRunningScene() != scene) {
      if (carouselAt < 0) carouselAt = stamp;
      continue;
    }
    engine::SpriteFrame* frame = logo->getSpriteFrame();
    if (shown.empty() || shown.back() != frame) shown.push_back(frame);
    // Away from the instants where the picture changes, the frame shown follows from the time.
    const double sinceStill = (stamp - kStill) / kPerFrame;
    if (std::abs(sinceStill - std::round(sinceStill)) * kPerFrame < 1e-3) continue;
    const int expected = stamp < kStill ? 0 : std::min(69, static_cast<int>(sinceStill));
    EXPECT_EQ(frame, frames[expected].get()) << "at " << stamp << " s";
  }

  std::vector<nlohmann::json> jingles;
  for (const nlohmann::json& record : records("audio"))
    if (record.value("op", "") == "play") jingles.push_back(record);
  ASSERT_GE(jingles.size(), 1u);
  EXPECT_EQ(jingles[0].value("path", ""), "SOUND_DESIGN/tobrik_audio.mp3");
  EXPECT_GE(jingles[0].value("id", -1), 0);
  EXPECT_NEAR(jingles[0].value("t", -1.0), 0.5, 1e-9);

  ASSERT_EQ(shown.size(), 70u);  // none skipped, none repeated
  for (size_t i = 0; i < shown.size(); ++i)
    EXPECT_EQ(shown[i], frames[i].get()) << "frame " << i;

  // The first frame at or after 3.11 s ends the animation; the carousel replaces the intro
  // at the start of the next frame, once.
  EXPECT_GE(finishedAt, kEnd - 1e-6);
  EXPECT_LT(finishedAt, kEnd + 1.0 / 60);
  EXPECT_DOUBLE_EQ(carouselAt, finishedAt + 1.0 / 60);
  engine::Scene* running = director->getRunningScene();
  ASSERT_FALSE(running->getChildren().empty());
  EXPECT_NE(dynamic_cast<Sets*>(running->getChildren().front()), nullptr);
  EXPECT_EQ(director->getSceneStackSize(), 1u);
  std::vector<std::string> replaced;
  for (const nlohmann::json& record : records("scene"))
    if (record.value("op", "") == "replace") replaced.push_back(record.value("scene", ""));
  EXPECT_EQ(replaced, std::vector<std::string>{"Sets"});
}

// A child tapping the logo or pressing back during the intro does not cut it short: it ends
// and gives way to the carousel in the same frames as without any input, every logo frame shown.
TEST_F(IntroTest, TapsAndTheBackKeyDoNotShortenIt) {
  useScreen(1480, 720);
  engine::Scene* scene = Intro::createScene();
  const engine::RefPtr<Intro> intro(introOf(scene));
  ASSERT_NE(intro, nullptr);
  const engine::RefPtr<engine::Sprite> logo(logoOf(intro.get()));
  director->runWithScene(scene);
  engine::TouchInput touches;
  std::vector<engine::SpriteFrame*> shown;
  double finishedAt = -1;
  double carouselAt = -1;
  for (int frame = 0; director->getTotalTime() < 4.0; ++frame) {
    const double stamp = director->getTotalTime();
    if (stamp < kEnd - 0.1) {                             // only while the intro is on screen
      if (frame % 10 == 3) touches.began(0, {740, 360});  // the middle, where the logo is
      if (frame % 10 == 5) touches.ended(0, {740, 360});
      if (frame % 10 == 7) touches.began(1, {20, 700});  // a corner
      if (frame % 10 == 8) touches.ended(1, {20, 700});
      if (frame % 15 == 4) engine::KeyInput::pressed(engine::EventKeyboard::KeyCode::KEY_BACK);
      if (frame % 15 == 6) engine::KeyInput::released(engine::EventKeyboard::KeyCode::KEY_BACK);
    }
    director->mainLoop();
    if (intro->isFinished() && finishedAt < 0) finishedAt = stamp;
    if (director->getRunningScene() != scene) {
      if (carouselAt < 0) carouselAt = stamp;
      continue;
    }
    if (shown.empty() || shown.back() != logo->getSpriteFrame())
      shown.push_back(logo->getSpriteFrame());
  }
  EXPECT_EQ(shown.size(), 70u);
  EXPECT_GE(finishedAt, kEnd - 1e-6);
  EXPECT_LT(finishedAt, kEnd + 1.0 / 60);
  EXPECT_DOUBLE_EQ(carouselAt, finishedAt + 1.0 / 60);
  std::vector<std::string> switches;
  for (const nlohmann::json& record : records("scene"))
    switches.push_back(record.value("op", "") + " " + record.value("scene", ""));
  EXPECT_EQ(switches, (std::vector<std::string>{"run Intro", "replace Sets"}));
  // The logo's sheet left with the intro; the intro's own references still hold its frames.
  EXPECT_EQ(engine::SpriteFrameCache::getInstance().getSpriteFrameByName("TOBRIK_logo_00.jpg"),
            nullptr);
  ASSERT_EQ(intro->getFrames().size(), 70u);
  EXPECT_NE(intro->getFrames().front()->getTexture(), nullptr);
}

TEST_F(IntroTest, OpeningTheNextSceneBeforeTheEndDoesNothing) {
  useScreen(1480, 720);
  engine::Scene* scene = Intro::createScene();
  Intro* intro = introOf(scene);
  ASSERT_NE(intro, nullptr);
  director->runWithScene(scene);
  frames(1);
  intro->openNextScene();
  frames(2);
  EXPECT_EQ(director->getRunningScene(), scene);
}

TEST_F(IntroTest, WithoutItsAtlasTheIntroSaysSoOnceAndStillEnds) {
  withoutBakedAssets();
  useScreen(1480, 720);
  testing::internal::CaptureStdout();
  engine::Scene* scene = Intro::createScene();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Intro: 70 of the 70 logo frames are missing from Intro/HD/intro.plist\n");
  // Held here: the intro's scene is gone once the carousel has replaced it.
  const engine::RefPtr<Intro> intro(introOf(scene));
  ASSERT_NE(intro, nullptr);
  EXPECT_TRUE(intro->getFrames().empty());
  director->runWithScene(scene);
  frames(60);
  // Without the atlas the timeline is only the still wait; then the carousel is asked for
  // (here without a set list, so it shows its plain screen).
  EXPECT_TRUE(intro->isFinished());
  EXPECT_NE(director->getRunningScene(), scene);
}

}  // namespace
