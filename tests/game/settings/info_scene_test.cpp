// The info scene over the settings panel: each of its targets opens its deployment address (or
// the sign-up scene) and logs "Open Link" with its "dest"; a press lifted elsewhere opens
// nothing; logo and hand are one target; the support paragraph opens a mail; close and the
// back key return to the panel.
#include "settings/info_scene.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/localizable_string.h"
#include "app/parameters.h"
#include "engine/core/director.h"
#include "engine/services/url_opener.h"
#include "menus/sets.h"
#include "settings/app_settings.h"
#include "settings/subscribe_scene.h"
#include "settings_test.h"

namespace {

using settings_test::SettingsTest;

// Each test enters the scene as a player would: openInfo opens the settings panel, taps its info
// button and hands back the InfoScene then running. Taps, or separate presses and lifts, then
// drive the scene, and the outcome is read from the last address given to UrlOpener, the layer now
// running and the analytics records that dests filters. The settings panel is one kept instance,
// so the tests that loop over screen sizes destroy it at the end of each round before opening the
// next.
class InfoSceneTest : public SettingsTest {
 protected:
  InfoScene* openInfo(int width = 1480, int height = 720) {
    useEndpoint("https://news.glebnik.test/subscribe/post-json");
    AppSettings* panel = openPanel(width, height);
    // A panel that did not open gives null here, so the caller's ASSERT_NE reports it instead of
    // the tap reading through a null pointer.
    if (!panel) return nullptr;
    tapNode(panel->getInfoButton());
    // The running layer is looked up only after two frames, which gives the scene change begun by
    // the tap time to take place.
    frames(2);
    return runningLayer<InfoScene>();
  }
  // The "dest" of every "Open Link" logged, in order.
  std::vector<std::string> dests() const {
    std::vector<std::string> out;
    // Records without a name count as "" and are passed over. An "Open Link" without a dest still
    // adds an empty string, so it shows up in the comparisons instead of vanishing.
    for (const nlohmann::json& record : records("analytics"))
      if (record.value("name", "") == "Open Link")
        out.push_back(record["params"].value("dest", ""));
    return out;
  }
};

// Every picture of the page stands whole on the screen at the place the layout gives it, the
// hand at the bottom edge included.
TEST_F(InfoSceneTest, EveryPictureStandsWholeOnTheScreen) {
  for (const engine::Size screen :
       {engine::Size(1480, 720), engine::Size(2048, 1536), engine::Size(2340, 1080),
        engine::Size(1920, 1080), engine::Size(1024, 768), engine::Size(3200, 1440)}) {
    SCOPED_TRACE(std::to_string(int(screen.width)) + "x" + std::to_string(int(screen.height)));
    InfoScene* info = openInfo(int(screen.width), int(screen.height));
    ASSERT_NE(info, nullptr);
    // Places scale with the width alone, from a layout 2048 wide. At 2048 x 1536 k is 1, so the
    // hand belongs at (1024 - 661, 62) = (363, 62) and the logo at (664, 165).
    const float k = screen.width / 2048;
    const float cx = screen.width / 2;
    EXPECT_EQ(info->getHand()->getPosition(), engine::Vec2(cx - 661 * k, 62 * k));
    EXPECT_EQ(info->getLogo()->getPosition(), engine::Vec2(cx - 360 * k, 165 * k));
    std::vector<std::pair<std::string, engine::Node*>> pictures = {{"hand", info->getHand()},
                                                                   {"logo", info->getLogo()}};
    for (size_t i = 0; i < 5; ++i)
      pictures.emplace_back("social button " + std::to_string(i + 1), info->getSocialButton(i));
    for (const auto& [name, node] : pictures) {
      const engine::Rect box = node->getBoundingBox();
      // A picture with an empty box could pass the four edge checks below, so its height is tested
      // first.
      EXPECT_GT(box.size.height, 0) << name;
      EXPECT_GE(box.getMinX(), 0) << name;
      EXPECT_GE(box.getMinY(), 0) << name;
      EXPECT_LE(box.getMaxX(), screen.width) << name;
      EXPECT_LE(box.getMaxY(), screen.height) << name;
    }
    // The info scene is left before the panel under it is destroyed. Without destroying it,
    // AppSettings::create() would hand the next round the panel kept from the previous screen
    // size.
    engine::Director::getInstance()->popToRootScene();
    frames(2);
    AppSettings::destroyInstance();
  }
}

TEST_F(InfoSceneTest, EachButtonOpensItsAddressAndLogsItsDest) {
  InfoScene* info = openInfo();
  ASSERT_NE(info, nullptr);
  struct Target {
    size_t button;
    const char* url;  // null: the sign-up scene
    const char* dest;
  };
  const Target targets[] = {
      {0, "https://facebook.test/glebnik", "Facebook"},
      {2, "https://store.test/glebnik", "AppStore"},
      {3, "https://youtube.test/glebnik", "YouTube"},
      {4, "https://twitter.test/glebnik", "Twitter"},
      {1, nullptr, "Email"},
  };
  std::vector<std::string> expected;
  for (const Target& t : targets) {
    tapNode(info->getSocialButton(t.button));
    frames(2);
    // The list grows by one per tap and is compared whole, so a missing record, a double one or
    // one out of order fails at the button that caused it.
    expected.push_back(t.dest);
    EXPECT_EQ(dests(), expected) << t.button;
    if (t.url) {
      EXPECT_EQ(engine::UrlOpener::getInstance().getLastUrl(), t.url);
      EXPECT_EQ(runningLayer<InfoScene>(), info);  // an outside link leaves the scene in place
    } else {
      SubscribeScene* signUp = runningLayer<SubscribeScene>();
      ASSERT_NE(signUp, nullptr);
      // Closing the sign-up must bring back the very same InfoScene object, which shows that it
      // was opened on top of the scene and did not replace it.
      signUp->closeScene();
      frames(2);
      EXPECT_EQ(runningLayer<InfoScene>(), info);
    }
  }
  EXPECT_EQ(info->getSocialLabel(1)->getString(), LocalizableString::get("SUBSCRIBE"));
}

TEST_F(InfoSceneTest, APressLiftedElsewhereOpensNothingAndLogoAndHandAreOneTarget) {
  InfoScene* info = openInfo();
  ASSERT_NE(info, nullptr);
  const engine::Vec2 facebook = middleOf(info->getSocialButton(0));
  const engine::Vec2 youtube = middleOf(info->getSocialButton(3));
  // Two ways to miss: lifted on another button, where neither the pressed one nor the one under
  // the finger may open, and lifted near the left edge at half height.
  down(facebook.x, facebook.y);
  up(youtube.x, youtube.y);
  down(facebook.x, facebook.y);
  up(5, info->getContentSize().height / 2);
  EXPECT_TRUE(engine::UrlOpener::getInstance().getOpenedUrls().empty());
  EXPECT_TRUE(dests().empty());
  // A third finger is refused.
  tapNode(info->getSocialButton(0), 2);
  EXPECT_TRUE(engine::UrlOpener::getInstance().getOpenedUrls().empty());

  const engine::Vec2 logo = middleOf(info->getLogo());
  const engine::Vec2 hand = middleOf(info->getHand());
  // Pressed on the logo and lifted on the hand still counts as a full tap. Nothing was logged
  // before it, so the list must hold exactly this one dest.
  down(logo.x, logo.y);
  up(hand.x, hand.y);
  EXPECT_EQ(engine::UrlOpener::getInstance().getLastUrl(), "https://glebnik.test");
  EXPECT_EQ(dests(), std::vector<std::string>{"glebnik.test"});

  tapNode(info->getSupportLabel());
  EXPECT_EQ(engine::UrlOpener::getInstance().getLastUrl(), "mailto:help@glebnik.test");
  EXPECT_EQ(dests().size(), 1u);  // the mail is not logged
}

TEST_F(InfoSceneTest, TheSupportParagraphStaysEnglishInEveryLanguage) {
  // The language is set before the scene is opened, so the title is expected in it while the
  // paragraph keeps the text of supportText().
  Parameters::getInstance()->setLanguage("BR", false);
  InfoScene* info = openInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->getSupportLabel()->getString(), InfoScene::supportText());
  EXPECT_NE(info->getSupportLabel()->getString().find("help@glebnik.test"), std::string::npos);
  EXPECT_EQ(info->getTitle()->getString(), LocalizableString::get("INFO"));
}

TEST_F(InfoSceneTest, CloseAndTheBackKeyReturnToThePanel) {
  struct Screen {
    int width, height;
    float inset;  // in layout units
  };
  for (const Screen screen : {Screen{1480, 720, 30}, Screen{2048, 1536, 0}}) {
    InfoScene* info = openInfo(screen.width, screen.height);
    ASSERT_NE(info, nullptr);
    const float b = Parameters::getInstance()->layoutScale;
    EXPECT_FLOAT_EQ(info->getCloseButton()->getPositionX(),
                    static_cast<float>(screen.width) - screen.inset * b);
    tapNode(info->getCloseButton());
    frames(2);
    EXPECT_EQ(runningLayer<InfoScene>(), nullptr);
    // The panel must still hang on the carousel after the info scene closes, since the next step
    // taps its info button again to try the back key as the second way out.
    EXPECT_EQ(AppSettings::instance->getParent(), static_cast<engine::Node*>(sets));
    tapNode(AppSettings::instance->getInfoButton());
    frames(2);
    ASSERT_NE(runningLayer<InfoScene>(), nullptr);
    backKey();
    frames(2);
    EXPECT_EQ(runningLayer<InfoScene>(), nullptr);
    AppSettings::destroyInstance();
  }
}

}  // namespace
