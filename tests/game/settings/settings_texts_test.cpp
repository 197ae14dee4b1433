// The texts of the grown-ups' screens as a parent reads them, on the three screens we lay out
// for and in every language: no name or label runs off the screen or into another, none shows
// an empty box for a character its font lacks, and the chosen language's name reads on the
// panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/languages.h"
#include "app/parameters.h"
#include "engine/core/director.h"
#include "modelling/text_contrast.h"
#include "settings/app_settings.h"
#include "settings/info_scene.h"
#include "settings/subscribe_scene.h"
#include "settings_test.h"
#include "support/screen_labels.h"

namespace {

using settings_test::SettingsTest;

struct Screen {
  int width, height;
};
const Screen kScreens[] = {{1480, 720}, {2048, 1536}, {2340, 1080}};

std::string join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines)
    out += "\n  " + line;
  return out;
}

class SettingsTextsTest : public SettingsTest {
 protected:
  // Every screen size and language, with the panel open over the carousel.
  template <class Check>
  void onEveryPanel(Check check) {
    for (const Screen screen : kScreens) {
      for (const std::string& code : gameLanguages()) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height) + " " +
                     code);
        Parameters::getInstance()->setLanguage(code, false);
        AppSettings* panel = openPanel(screen.width, screen.height);
        ASSERT_NE(panel, nullptr);
        check(panel, screen);
        AppSettings::destroyInstance();
      }
    }
  }
};

TEST_F(SettingsTextsTest, ThePanelsTextsStandWholeApartAndInTheirFonts) {
  onEveryPanel([&](AppSettings* panel, Screen screen) {
    const std::vector<std::string> faults =
        testing_support::labelFaults(panel, float(screen.width), float(screen.height));
    EXPECT_TRUE(faults.empty()) << join(faults);
  });
}

TEST_F(SettingsTextsTest, TheInfoPagesAndTheSignUpsTextsStandWholeApartAndInTheirFonts) {
  useEndpoint("https://news.glebnik.test/subscribe/post-json");
  onEveryPanel([&](AppSettings* panel, Screen screen) {
    tapNode(panel->getInfoButton());
    frames(2);
    InfoScene* info = runningLayer<InfoScene>();
    ASSERT_NE(info, nullptr);
    std::vector<std::string> faults =
        testing_support::labelFaults(info, float(screen.width), float(screen.height));
    EXPECT_TRUE(faults.empty()) << "info page:" << join(faults);

    engine::Director::getInstance()->pushScene(SubscribeScene::createScene());
    frames(2);
    SubscribeScene* signUp = runningLayer<SubscribeScene>();
    ASSERT_NE(signUp, nullptr);
    faults = testing_support::labelFaults(signUp, float(screen.width), float(screen.height));
    EXPECT_TRUE(faults.empty()) << "sign-up:" << join(faults);
    engine::Director::getInstance()->popScene();
    frames(1);
    engine::Director::getInstance()->popScene();
    frames(2);
  });
}

// The chosen name wears its flag's colour, in a shade that reads at 3:1 on the panel whatever
// the carousel shows through it (the Brazilian blue as it is reads at about 2:1).
TEST_F(SettingsTextsTest, TheChosenLanguagesNameReadsOnThePanel) {
  for (const char* code : {"EN", "BR"}) {
    SCOPED_TRACE(code);
    Parameters::getInstance()->setLanguage(code, false);
    AppSettings* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    for (const auto& flag : panel->getFlags()) {
      if (flag->code != code) continue;
      const engine::Color3B shown = flag->label->getColor();
      EXPECT_GE(text_contrast::ratio(shown, engine::Color3B{255, 255, 255}), 3.0);
      EXPECT_GE(text_contrast::ratio(shown, panel->panelOverBlack()), 3.0);
      // Still its own colour, only darker: the same hue.
      const engine::Color3B own = flag->color;
      EXPECT_LE(shown.r, own.r);
      EXPECT_LE(shown.g, own.g);
      EXPECT_LE(shown.b, own.b);
      if (own.g > 0) {
        EXPECT_NEAR(double(shown.b) / shown.g, double(own.b) / own.g, 0.05);
      }
    }
    AppSettings::destroyInstance();
  }
}

}  // namespace
