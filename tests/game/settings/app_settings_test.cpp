// The settings panel over the carousel: made once behind the gate, its layout on a wide and a
// tall screen, the flag colours on a language change, the sound switch with its label and
// store key, the touch rules, the download bar of a flag and the ways of closing it.
#include "settings/app_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/fonts.h"
#include "app/localizable_string.h"
#include "app/parameters.h"
#include "engine/core/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/io/settings_store.h"
#include "engine/services/url_opener.h"
#include "menus/sets.h"
#include "modelling/status_bar.h"
#include "modelling/text_contrast.h"
#include "settings/info_scene.h"
#include "settings_test.h"

namespace {

using settings_test::SettingsTest;

class AppSettingsTest : public SettingsTest {
 protected:
  void dispatch(const std::string& name, int value) {
    engine::Director::getInstance()->getEventDispatcher().dispatchCustomEvent(name, value);
  }
  void dispatch(const std::string& name, float value) {
    engine::Director::getInstance()->getEventDispatcher().dispatchCustomEvent(name, value);
  }
  Flag& flag(AppSettings* panel, const std::string& code) {
    for (const auto& f : panel->getFlags())
      if (f->code == code) return *f;
    ADD_FAILURE() << "no flag " << code;
    return *panel->getFlags().front();
  }
};

TEST_F(AppSettingsTest, TheGateOpensOneKeptPanelThatClosingTakesOffAndTheCarouselResumes) {
  AppSettings* panel = openPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getParent(), static_cast<engine::Node*>(sets));
  EXPECT_EQ(sets->mode, Sets::SETTINGS);
  EXPECT_EQ(AppSettings::create(), panel);
  ASSERT_EQ(panel->getFlags().size(), 2u);
  EXPECT_EQ(panel->getFlags()[0]->code, "EN");
  EXPECT_EQ(panel->getFlags()[1]->code, "BR");

  tapNode(panel->getCloseButton());
  EXPECT_EQ(panel->getParent(), nullptr);
  EXPECT_EQ(sets->mode, Sets::SET_REST);
  EXPECT_TRUE(sets->isBackKeyEnabled());
  EXPECT_EQ(AppSettings::instance, panel);  // kept, with its state, for the next opening

  // Opening again brings back the same panel; the back key and the remote's 99 close it, any
  // other remote code leaves it open.
  EXPECT_EQ(openFromCarousel(), panel);
  EXPECT_EQ(panel->getParent(), static_cast<engine::Node*>(sets));
  backKey();
  frames(1);
  EXPECT_EQ(panel->getParent(), nullptr);
}

TEST_F(AppSettingsTest, TheRemotesCloseCodeClosesThePanelAndOtherCodesDoNot) {
  AppSettings* panel = openPanel();
  ASSERT_NE(panel, nullptr);
  for (const int code : {0, 11, 98, 100}) {
    dispatch("appleTV", code);
    EXPECT_EQ(panel->getParent(), static_cast<engine::Node*>(sets)) << code;
  }
  dispatch("appleTV", AppSettings::REMOTE_CLOSE);
  EXPECT_EQ(panel->getParent(), nullptr);
  EXPECT_EQ(sets->mode, Sets::SET_REST);
}

TEST_F(AppSettingsTest, TheLayoutFollowsTheScreenWithTheShortScreenInsets) {
  struct Screen {
    int width, height;
    bool shortScreen;
  };
  for (const Screen screen : {Screen{1480, 720, true}, Screen{2048, 1536, false}}) {
    AppSettings* panel = openPanel(screen.width, screen.height);
    ASSERT_NE(panel, nullptr) << screen.width;
    const auto W = static_cast<float>(screen.width);
    const auto H = static_cast<float>(screen.height);
    const float k = W / 2048;
    const float b = Parameters::getInstance()->layoutScale;
    const float cx = W / 2, cy = H / 2;
    EXPECT_FLOAT_EQ(panel->getTitle()->getPositionY(), H - 100 * b);
    EXPECT_FLOAT_EQ(panel->getInfoButton()->getPositionX(), cx - 511 * k);
    EXPECT_FLOAT_EQ(panel->getPrivacyButton()->getScaleX(), -k);
    EXPECT_FLOAT_EQ(panel->getSoundButton()->getPositionX(), cx + 511 * k);
    EXPECT_FLOAT_EQ(panel->getSoundButton()->getPositionY(), cy - 101 * k);
    const float flagY = cy + 195.5f * k - (screen.shortScreen ? 90 * k : 0);
    EXPECT_FLOAT_EQ(panel->getFlags()[0]->sprite->getPositionX(), cx - 130 * k);
    EXPECT_FLOAT_EQ(panel->getFlags()[1]->sprite->getPositionX(), cx + 130 * k);
    EXPECT_FLOAT_EQ(panel->getFlags()[0]->sprite->getPositionY(), flagY);
    const engine::Vec2 close = panel->getCloseButton()->getPosition();
    const float inset = screen.shortScreen ? 30 * b : 0;
    EXPECT_FLOAT_EQ(close.x, W - inset);
    EXPECT_FLOAT_EQ(close.y, H - inset);
    // The close button lies inside the screen, so a finger can reach it.
    const engine::Rect box = panel->getCloseButton()->getBoundingBox();
    EXPECT_LE(box.getMaxX(), W + 0.5f);
    EXPECT_LE(box.getMaxY(), H + 0.5f);
    AppSettings::destroyInstance();
  }
}

// Each flag's name hangs from the flag and keeps clear of the button row; where the flags stand
// low (short screens) they shrink about their places for it, elsewhere they keep their size.
TEST_F(AppSettingsTest, TheFlagNamesHaveRoomAboveTheButtonRow) {
  struct Screen {
    int width, height;
    bool fullSizeFlags;
  };
  for (const Screen screen :
       {Screen{1480, 720, false}, Screen{2340, 1080, false}, Screen{2960, 1440, false},
        Screen{2160, 1080, false}, Screen{1920, 1080, true}, Screen{2048, 1536, true},
        Screen{1024, 768, true}}) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    AppSettings* panel = openPanel(screen.width, screen.height);
    ASSERT_NE(panel, nullptr);
    const auto W = static_cast<float>(screen.width);
    const auto H = static_cast<float>(screen.height);
    const float k = W / 2048;
    const float flagY = H / 2 + 195.5f * k - (H / W <= 0.5f ? 90 * k : 0);
    const float rowTop = panel->getInfoButton()->getBoundingBox().getMaxY();
    for (const auto& flag : panel->getFlags()) {
      SCOPED_TRACE(flag->code);
      EXPECT_FLOAT_EQ(flag->sprite->getPositionY(), flagY);
      if (screen.fullSizeFlags)
        EXPECT_FLOAT_EQ(flag->sprite->getScale(), k);
      else
        EXPECT_LT(flag->sprite->getScale(), k);
      EXPECT_GE(flag->sprite->getScale(), AppSettings::MIN_FLAG_SCALE * k);
      const engine::Rect name = flag->label->getBoundingBox();
      EXPECT_FLOAT_EQ(name.getMaxY(), flag->sprite->getBoundingBox().getMinY());
      EXPECT_GE(name.getMinY(), rowTop + AppSettings::FLAG_LABEL_GAP * k - 0.01f);
    }
    AppSettings::destroyInstance();
  }
}

// WCAG contrast of two colours.
double contrast(engine::Color3B a, engine::Color3B b) {
  auto luminance = [](engine::Color3B c) {
    auto channel = [](uint8_t v) {
      const double s = v / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A name not chosen is still easy to read: at least 3:1 (large text) against the panel even
// where the carousel behind its translucent white is black, and as well where it is white.
TEST_F(AppSettingsTest, TheNamesNotChosenAreReadableOnThePanel) {
  AppSettings* panel = openPanel();
  ASSERT_NE(panel, nullptr);
  const engine::Color3B white = panel->getColor();
  const auto opacity = static_cast<double>(panel->getOpacity()) / 255.0;
  const auto over = [&](uint8_t behind) {
    auto mix = [&](uint8_t front) {
      return static_cast<uint8_t>(std::lround(front * opacity + behind * (1 - opacity)));
    };
    return engine::Color3B{mix(white.r), mix(white.g), mix(white.b)};
  };
  for (uint8_t behind : {uint8_t{0}, uint8_t{128}, uint8_t{255}})
    EXPECT_GE(contrast(AppSettings::OTHER_FLAG_COLOR, over(behind)), 3.0) << int(behind);
  // And it is the colour the names not chosen wear.
  EXPECT_EQ(flag(panel, "BR").label->getColor(), AppSettings::OTHER_FLAG_COLOR);
}

TEST_F(AppSettingsTest, TheCurrentLanguagesLabelTakesItsColourAndTheOthersGrey) {
  struct Case {
    const char* start;
    const char* tapped;
    engine::Color3B en, br;
  };
  const engine::Color3B grey = AppSettings::OTHER_FLAG_COLOR;
  // The Brazilian blue in the shade that reads on the panel (230 grey where the carousel behind
  // is black); the English red reads as it is.
  const engine::Color3B brasil =
      text_contrast::readableOn({0, 184, 235}, {230, 230, 230}, text_contrast::LARGE_TEXT);
  const Case cases[] = {
      {"EN", nullptr, {230, 38, 58}, grey},
      {"BR", nullptr, grey, brasil},
      {"BR", "EN", {230, 38, 58}, grey},
      {"EN", "BR", grey, brasil},
  };
  for (const Case& c : cases) {
    Parameters::getInstance()->setLanguage(c.start, false);
    AppSettings* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    if (c.tapped) tapNode(flag(panel, c.tapped).sprite.get());
    const std::string now = c.tapped ? c.tapped : c.start;
    EXPECT_EQ(Parameters::getInstance()->getLanguage(), now);
    EXPECT_EQ(flag(panel, "EN").label->getColor(), c.en) << c.start << "->" << now;
    EXPECT_EQ(flag(panel, "BR").label->getColor(), c.br) << c.start << "->" << now;
    // The panel's texts follow the language, in its menu font; the flags' names do not change.
    EXPECT_EQ(panel->getTitle()->getString(), LocalizableString::get("SETTINGS"));
    EXPECT_EQ(panel->getInfoLabel()->getString(), LocalizableString::get("INFO"));
    EXPECT_EQ(panel->getPrivacyLabel()->getString(), LocalizableString::get("PRIVACY_POLICY"));
    EXPECT_EQ(flag(panel, "BR").label->getString(), "Brasil");
    EXPECT_EQ(flag(panel, "EN").label->getString(), "ENGLISH");
    if (c.tapped) {
      EXPECT_EQ(panel->getTitle()->getTTFConfig().fontFilePath, MENU_FONT);
      EXPECT_EQ(panel->getPrivacyLabel()->getTTFConfig().fontFilePath, MENU_FONT);
    }
    AppSettings::destroyInstance();
  }
  // The two languages really read differently, so the relabelling is seen.
  Parameters::getInstance()->setLanguage("EN", false);
  const std::string english = LocalizableString::get("SETTINGS");
  Parameters::getInstance()->setLanguage("BR", false);
  EXPECT_NE(LocalizableString::get("SETTINGS"), english);
}

TEST_F(AppSettingsTest, TheSoundButtonSwitchesTheStoredKeyAndTheLabelFollows) {
  AppSettings* panel = openPanel();
  ASSERT_NE(panel, nullptr);
  engine::SettingsStore& store = engine::SettingsStore::getInstance();
  const std::string on = LocalizableString::get("SOUND_ON_OFF") + LocalizableString::get("ON");
  const std::string off = LocalizableString::get("SOUND_ON_OFF") + LocalizableString::get("OFF");
  ASSERT_NE(on, off);
  EXPECT_EQ(panel->getSoundLabel()->getString(), on);
  struct Step {
    std::string stored;
    std::string label;
  };
  for (const Step& step : {Step{"!", off}, Step{"", on}, Step{"!", off}}) {
    tapNode(panel->getSoundButton());
    EXPECT_EQ(store.getStringForKey("SOUND_ON_OFF"), step.stored);
    EXPECT_EQ(panel->getSoundLabel()->getString(), step.label);
  }
}

TEST_F(AppSettingsTest, OnlyTheFirstFingerCountsAndAButtonActsOnlyWhenLiftedOnIt) {
  AppSettings* panel = openPanel();
  ASSERT_NE(panel, nullptr);
  engine::Scene* carouselScene = engine::Director::getInstance()->getRunningScene();
  const std::string label = panel->getSoundLabel()->getString();

  // A second finger on the sound button while the first is down changes nothing.
  down(10, 10, 0);
  tapNode(panel->getSoundButton(), 1);
  up(10, 10, 0);
  EXPECT_EQ(panel->getSoundLabel()->getString(), label);

  // Pressed on info, lifted elsewhere: nothing; pressed and lifted on it: the info scene.
  const engine::Vec2 info = middleOf(panel->getInfoButton());
  down(info.x, info.y);
  up(5, 5);
  frames(2);
  EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), carouselScene);
  // Privacy pressed, lifted on info: neither opens.
  const engine::Vec2 privacy = middleOf(panel->getPrivacyButton());
  down(privacy.x, privacy.y);
  up(info.x, info.y);
  frames(2);
  EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), carouselScene);
  EXPECT_TRUE(engine::UrlOpener::getInstance().getOpenedUrls().empty());

  tapNode(panel->getPrivacyButton());
  EXPECT_EQ(engine::UrlOpener::getInstance().getLastUrl(), "https://glebnik.com/privacy");
  tapNode(panel->getInfoButton());
  frames(2);
  EXPECT_NE(runningLayer<InfoScene>(), nullptr);
  // The carousel under the panel never saw those touches.
  EXPECT_EQ(sets->mode, Sets::SETTINGS);
}

TEST_F(AppSettingsTest, TheBrFlagsBarFollowsItsDownloadOnlyWhileWaiting) {
  AppSettings* panel = openPanel();
  ASSERT_NE(panel, nullptr);
  Flag& br = flag(panel, "BR");
  Flag& en = flag(panel, "EN");
  ASSERT_NE(br.statusBar, nullptr);
  EXPECT_FALSE(br.waitingForDownload);

  // Nobody waits: progress changes nothing.
  dispatch("ANDROID_ODR_PROGRESS", 0.3f);
  EXPECT_FALSE(br.statusBar->isVisible());
  EXPECT_FLOAT_EQ(br.statusBar->getProgress(), 0);

  tapNode(en.sprite.get());
  EXPECT_FALSE(en.waitingForDownload);  // English is always present
  tapNode(br.sprite.get());
  EXPECT_TRUE(br.waitingForDownload);
  dispatch("ANDROID_ODR_PROGRESS", 0.4f);
  EXPECT_TRUE(br.statusBar->isVisible());
  EXPECT_FLOAT_EQ(br.statusBar->getProgress(), 0.4f);
  EXPECT_FALSE(en.statusBar->isVisible());

  // Finished: full at once, hidden half a second later, and waiting no more.
  dispatch("ANDROID_ODR_STATUS", 2);
  EXPECT_FALSE(br.waitingForDownload);
  EXPECT_FLOAT_EQ(br.statusBar->getProgress(), 1);
  EXPECT_TRUE(br.statusBar->isVisible());
  frames(20);
  EXPECT_TRUE(br.statusBar->isVisible());
  frames(20);
  EXPECT_FALSE(br.statusBar->isVisible());
  dispatch("ANDROID_ODR_PROGRESS", 0.7f);
  EXPECT_FALSE(br.statusBar->isVisible());

  // Failed: hidden and emptied. Already present: hidden.
  struct Outcome {
    int status;
    float progressAfter;
  };
  for (const Outcome outcome : {Outcome{1, 0}, Outcome{0, 0.5f}}) {
    tapNode(br.sprite.get());
    ASSERT_TRUE(br.waitingForDownload);
    dispatch("ANDROID_ODR_PROGRESS", 0.5f);
    dispatch("ANDROID_ODR_STATUS", outcome.status);
    EXPECT_FALSE(br.waitingForDownload) << outcome.status;
    EXPECT_FALSE(br.statusBar->isVisible()) << outcome.status;
    EXPECT_FLOAT_EQ(br.statusBar->getProgress(), outcome.progressAfter) << outcome.status;
  }
}

}  // namespace
