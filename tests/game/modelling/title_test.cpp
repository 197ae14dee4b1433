// Titles: the font and alignment of a title, its home position by style and screen, and the
// "Part" title shrinking in steps of 0.1 until it fits 90 % of the left area.
#include "modelling/title.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/fonts.h"
#include "app/parameters.h"
#include "engine/nodes/font.h"
#include "game/modelling/widget_fixture.h"

namespace {

using widget_test::WidgetTest;

const char* const kSystemFonts = "/usr/share/fonts/truetype/dejavu/";

// Gives each test its own pair of font files in the temporary assets, so that the choice of font
// by style can be observed and a font can be removed without touching other tests.
class TitleTest : public WidgetTest {
 protected:
  // The base set-up comes first because the fonts are copied into its directory. The cache is
  // purged before they are installed, so no font loaded from an earlier test's files is used.
  void SetUp() override {
    WidgetTest::SetUp();
    engine::Font::purgeCache();  // fonts are cached by name, and every test has its own files
    // Two different real fonts under the names the game asks for, so the choice shows.
    installFont("DejaVuSans.ttf", kLatinAppFont);
    installFont("DejaVuSerif-Bold.ttf", kLatinMenuFont);
  }
  // The folders must exist before the copy. copy_file throws if the target is already there, so
  // each asset name can be installed once per test.
  void installFont(const std::string& system, const std::string& asset) {
    const std::filesystem::path target = dir.path() / "assets" / asset;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(kSystemFonts + system, target);
  }
  // Writes to the shared Parameters, which a title reads while it is created, so call it before
  // the factory. Tests that do not call it count on a width of 1480, a figure area of 720 and a
  // scale of 0.5.
  void setScreen(int w, int h, int f, float g) {
    Parameters* p = Parameters::getInstance();
    p->visibleWidth = w;
    p->visibleHeight = h;
    p->figureAreaWidth = f;
    p->layoutScale = g;
  }
};

TEST_F(TitleTest, CreateWithTTFShowsTheTextCentredInThatFontAndSize) {
  Title* title = Title::createWithTTF("BEAR", APP_FONT, 156);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->getString(), "BEAR");
  EXPECT_EQ(title->getTTFConfig().fontFilePath, APP_FONT);
  EXPECT_FLOAT_EQ(title->getTTFConfig().fontSize, 156);
  EXPECT_TRUE(title->isFontLoaded());
  EXPECT_EQ(title->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
  EXPECT_EQ(title->getVerticalAlignment(), engine::TextVAlignment::CENTER);
  // An empty size means no fixed box, so the label takes its size from the text and does not wrap.
  EXPECT_EQ(title->getDimensions(), engine::Size());
  EXPECT_GT(title->getContentSize().width, 156);
  // Only the factory that takes a style works out a home position; this one leaves it at zero.
  EXPECT_EQ(title->getHomePosition(), engine::Vec2(0, 0));
}

TEST_F(TitleTest, AMissingFontGivesNoTitle) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(Title::createWithTTF("BEAR", "Shared/Fonts/none.ttf", 156), nullptr);
  // The "Part" style uses the app font, so removing this one file makes it fail while "START",
  // which uses the menu font, still succeeds.
  std::filesystem::remove(dir.path() / "assets" / kLatinAppFont);
  EXPECT_EQ(Title::createWithTextAndColor("BEAR", {1, 2, 3}, "Part"), nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("none.ttf"), std::string::npos) << out;
  EXPECT_NE(out.find("PFDinTextCompPro-Medium.ttf"), std::string::npos) << out;
  EXPECT_NE(Title::createWithTextAndColor("BEAR", {1, 2, 3}, "START"), nullptr)
      << "the menu font is still there";
}

TEST_F(TitleTest, TheHomePositionAndFontFollowTheStyle) {
  struct Case {
    const char* style;
    int w, h, f;
    float g;
    bool menuFont;
    float homeX;
  };
  // The left area is the width minus the figure area, and its middle is home for "Part" and the
  // empty style. "360" and "START" add half the width: 2048 gives (2048 - 1280) / 2 + 1024 = 1408.
  const Case cases[] = {
      {"Part", 1480, 720, 720, 0.5f, false, 380},
      {"360", 1480, 720, 720, 0.5f, false, 380 + 740},
      {"START", 1480, 720, 720, 0.5f, true, 380 + 740},
      {"", 1480, 720, 720, 0.5f, false, 380},
      // Odd widths halve as integers: (1481 - 720) div 2 = 380, 1481 div 2 = 740.
      {"Part", 1481, 720, 720, 0.5f, false, 380},
      {"360", 1481, 720, 720, 0.5f, false, 380 + 740},
      {"START", 2048, 1536, 1280, 1.0f, true, 384 + 1024},
      {"Part", 2340, 1080, 1170, 0.703125f, false, 585},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.style << "\" " << c.w << "x" << c.h);
    setScreen(c.w, c.h, c.f, c.g);
    Title* title = Title::createWithTextAndColor("EAR", {200, 100, 50}, c.style);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getTTFConfig().fontFilePath, c.menuFont ? MENU_FONT : APP_FONT);
    EXPECT_FLOAT_EQ(title->getTTFConfig().fontSize, 156);
    EXPECT_EQ(title->getHomePosition().x, c.homeX);
    // The content height is unscaled, so it is multiplied by the layout scale to put the title's
    // scaled height below the top edge.
    EXPECT_FLOAT_EQ(title->getHomePosition().y, c.h - title->getContentSize().height * c.g);
    EXPECT_EQ(title->getColor(), engine::Color3B(200, 100, 50));
    EXPECT_FLOAT_EQ(title->getScale(), c.g);
    EXPECT_EQ(title->getPosition(), engine::Vec2(0, 0)) << "the owner places the title";
  }
}

TEST_F(TitleTest, APartTitleShrinksInStepsOfATenthUntilItFitsTheLeftArea) {
  // Left area 760 points wide: the title must be at most 684 wide. Scale starts at 0.5.
  const float limit = 0.9f * (1480 - 720);
  struct Case {
    const char* text;
    int steps;
  };
  // With a limit of 684, scale 0.5 fits texts up to 1368 wide, 0.4 up to 1710, 0.3 up to 2280 and
  // 0.2 up to 3420. Three steps therefore mean an unscaled width between 2280 and 3420, and the
  // widths depend on the installed font.
  const Case cases[] = {
      {"EAR", 0},
      {"LEFT PAW", 0},
      {"THE STRIPED TAIL", 1},
      {"THE LONG STRIPED TAIL OF THE BEAR", 3},
      {"THE VERY LONG STRIPED TAIL OF THE BEAR, WITH ALL ITS RINGS", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Title* title = Title::createWithTextAndColor(c.text, {0, 0, 0}, "Part");
    ASSERT_NE(title, nullptr);
    const float width = title->getContentSize().width;
    EXPECT_NEAR(title->getScale(), 0.5f - 0.1f * c.steps, 1e-5) << "unscaled width " << width;
    EXPECT_LE(title->getBoundingBox().size.width, limit);
    if (c.steps > 0) {
      // Proves that the shrinking stops at the first scale that fits and goes no further.
      EXPECT_GT(width * (title->getScale() + 0.1f), limit) << "one step less would not fit";
    }
  }
}

TEST_F(TitleTest, OtherStylesAreNeverShrunk) {
  const char* const longText = "THE VERY LONG STRIPED TAIL OF THE BEAR, WITH ALL ITS RINGS";
  // The lower-case "part" is included because the style is matched exactly, so it must not trigger
  // the shrinking.
  for (const char* style : {"360", "START", "", "part"}) {
    SCOPED_TRACE(style);
    Title* title = Title::createWithTextAndColor(longText, {0, 0, 0}, style);
    ASSERT_NE(title, nullptr);
    EXPECT_FLOAT_EQ(title->getScale(), 0.5f);
    // Makes sure the text is wide enough to matter: a "Part" title of this width would have been
    // shrunk.
    EXPECT_GT(title->getBoundingBox().size.width, 0.9f * (1480 - 720));
  }
}

TEST_F(TitleTest, ALeftAreaTooNarrowForAnyTextStillEnds) {
  // Width and figure area are equal, so the left area and the limit are 0 and no positive scale
  // can fit. The loop needs a stop of its own here.
  setScreen(720, 720, 720, 0.5f);
  Title* title = Title::createWithTextAndColor("EAR", {0, 0, 0}, "Part");
  ASSERT_NE(title, nullptr);
  // 0.5, 0.4, ... 0.1: the last positive step, never 0 (hidden) or below (mirrored).
  EXPECT_NEAR(title->getScale(), 0.1f, 1e-5f);
}

}  // namespace
