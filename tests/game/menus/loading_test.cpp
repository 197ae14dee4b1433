// The loading scene: its callback runs exactly once, right after the scene's first frame has
// been drawn, and can replace the scene; its grey backdrop fills the screen under the localised
// word.
#include <gtest/gtest.h>

#include <vector>

#include "app/fonts.h"
#include "app/parameters.h"
#include "engine/core/renderer.h"
#include "engine/core/scene.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "menus/loading.h"
#include "menus_test.h"
#include "modelling/text_contrast.h"

namespace {

class LoadingTest : public menus_test::MenusTest {};

// Remembers which scene each frame drew.
class DrawnScenes : public engine::Renderer {
 public:
  void render(engine::Scene& scene) override {
    drawn.push_back(&scene);
    engine::Renderer::render(scene);
  }
  std::vector<engine::Scene*> drawn;
};

TEST_F(LoadingTest, TheCallbackRunsOnceRightAfterTheFirstFrameTheSceneIsRunning) {
  useScreen(1480, 720);
  engine::Scene* carousel = runScene();
  DrawnScenes renderer;
  director->setRenderer(&renderer);
  std::vector<engine::Scene*> runningWhenCalled;
  engine::Scene* loading =
      Loading::createScene([&] { runningWhenCalled.push_back(director->getRunningScene()); });
  director->pushScene(loading);
  EXPECT_TRUE(runningWhenCalled.empty());  // pushing only asks for the switch
  frames(1);
  // The first frame of the loading scene is drawn and nothing heavy has run yet.
  EXPECT_TRUE(runningWhenCalled.empty());
  ASSERT_EQ(renderer.drawn, std::vector<engine::Scene*>{loading});
  frames(1);
  ASSERT_EQ(runningWhenCalled.size(), 1u);
  EXPECT_EQ(runningWhenCalled[0], loading);
  frames(30);
  EXPECT_EQ(runningWhenCalled.size(), 1u);
  EXPECT_EQ(director->getRunningScene(), loading);
  director->popScene();
  frames(1);
  EXPECT_EQ(director->getRunningScene(), carousel);
  EXPECT_EQ(runningWhenCalled.size(), 1u);
  director->setRenderer(nullptr);
}

// The child sees the loading screen while the next scene is built: the frame that showed it was
// drawn before the callback made that scene, and the new scene is drawn in the very next frame.
TEST_F(LoadingTest, ItsFrameIsDrawnBeforeTheNextSceneIsBuilt) {
  useScreen(1480, 720);
  runScene();
  DrawnScenes renderer;
  director->setRenderer(&renderer);
  engine::Scene* colours = nullptr;
  size_t framesDrawnBeforeBuild = 0;
  engine::Scene* loading = Loading::createScene([&] {
    framesDrawnBeforeBuild = renderer.drawn.size();
    colours = engine::Scene::create();
    director->replaceScene(colours);
  });
  director->pushScene(loading);
  frames(3);
  ASSERT_NE(colours, nullptr);
  ASSERT_EQ(framesDrawnBeforeBuild, 1u);
  EXPECT_EQ(renderer.drawn, (std::vector<engine::Scene*>{loading, colours, colours}));
  director->setRenderer(nullptr);
}

TEST_F(LoadingTest, TheCallbackReplacesTheLoadingSceneAboveTheCarousel) {
  useScreen(1480, 720);
  engine::Scene* carousel = runScene();
  engine::Scene* colours = nullptr;
  director->pushScene(Loading::createScene([&] {
    colours = engine::Scene::create();
    director->replaceScene(colours);
  }));
  frames(2);
  EXPECT_EQ(director->getRunningScene(), colours);
  EXPECT_EQ(director->getSceneStackSize(), 2u);
  director->popScene();
  frames(1);
  EXPECT_EQ(director->getRunningScene(), carousel);
}

TEST_F(LoadingTest, TheGreyBackdropFillsTheScreenUnderTheLocalisedWord) {
  useScreen(2340, 1080);
  Loading* layer = Loading::create();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getContentSize(), engine::Size(2340, 1080));
  engine::Sprite* backdrop = nullptr;
  engine::Label* word = nullptr;
  for (engine::Node* child : layer->getChildren()) {
    if (auto* sprite = dynamic_cast<engine::Sprite*>(child)) backdrop = sprite;
    if (auto* label = dynamic_cast<engine::Label*>(child)) word = label;
  }
  ASSERT_NE(backdrop, nullptr) << "the baked " << Loading::BACKGROUND << " should load";
  EXPECT_EQ(backdrop->getLocalZOrder(), 1);
  EXPECT_EQ(backdrop->getAnchorPoint(), engine::Vec2(0, 0));
  EXPECT_EQ(backdrop->getPosition(), engine::Vec2(0, 0));
  const engine::Size size = backdrop->getContentSize();
  EXPECT_FLOAT_EQ(size.width * backdrop->getScaleX(), 2340);
  EXPECT_FLOAT_EQ(size.height * backdrop->getScaleY(), 1080);

  ASSERT_NE(word, nullptr);
  EXPECT_EQ(word->getLocalZOrder(), 2);
  EXPECT_EQ(word->getString(), "Loading...");  // the EN text of "LOADING"
  EXPECT_EQ(word->getTTFConfig().fontFilePath, MENU_FONT);
  EXPECT_FLOAT_EQ(word->getTTFConfig().fontSize, 156);
  EXPECT_TRUE(word->isFontLoaded());
  EXPECT_FLOAT_EQ(word->getScale(), Parameters::getInstance()->layoutScale);
  EXPECT_EQ(word->getPosition(), engine::Vec2(1170, 540));
  // The game's teal, in the shade that reads on the pale backdrop.
  EXPECT_GE(text_contrast::ratio(word->getColor(), {255, 255, 255}), text_contrast::LARGE_TEXT);
  EXPECT_EQ(word->getColor(), text_contrast::readableOnWhite({68, 203, 199}));
}

TEST_F(LoadingTest, TheWordFollowsTheLanguage) {
  useScreen(1480, 720);
  Parameters::getInstance()->setLanguage("DE", false);
  Loading* layer = Loading::create();
  ASSERT_NE(layer, nullptr);
  std::string text;
  for (engine::Node* child : layer->getChildren())
    if (auto* label = dynamic_cast<engine::Label*>(child)) text = label->getString();
  EXPECT_EQ(text, "Lädt...");
}

TEST_F(LoadingTest, WithoutItsBackdropTheSceneStillHandsOver) {
  withoutBakedAssets();
  useScreen(1480, 720);
  runScene();
  int calls = 0;
  director->pushScene(Loading::createScene([&] { ++calls; }));
  frames(3);
  EXPECT_EQ(calls, 1);
}

}  // namespace
