// Where the loose components lie: every layout tag's rows, the general rows and the cases
// that fall through from a tag to the general rule, on the screens the game is laid out for.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app_test.h"

namespace {

struct Screen {
  float width, height;
};
constexpr Screen kFullHd{1920, 1080};  // D = 840, S = 0.703125
constexpr Screen kOddLeft{1367, 768};  // D = 599, S = 0.5

struct LayoutCase {
  const char* tag;
  int index, count;
  float x, y;
  Screen screen = kFullHd;
};

std::ostream& operator<<(std::ostream& out, const LayoutCase& c) {
  return out << '"' << c.tag << "\" " << c.index << " of " << c.count << " on " << c.screen.width
             << " x " << c.screen.height;
}

class FigureComponentLayout : public app_test::AppTest,
                              public testing::WithParamInterface<LayoutCase> {};

TEST_P(FigureComponentLayout, PlacesTheComponent) {
  const LayoutCase& c = GetParam();
  Parameters::getInstance()->setScreenMetrics(
      computeScreenMetrics({c.screen.width, c.screen.height}, {c.screen.width, c.screen.height}));

  const engine::Vec2 at = Parameters::getPositionForFigureComponent(c.index, c.count, c.tag);

  EXPECT_NEAR(at.x, c.x, 0.01);
  EXPECT_NEAR(at.y, c.y, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FigureComponentLayout,
    testing::Values(
        // General rule, any tag.
        LayoutCase{"", 0, 1, 420, 540}, LayoutCase{"HEAD", 0, 3, 420, 648},
        LayoutCase{"HEAD", 1, 3, 280, 324}, LayoutCase{"HEAD", 2, 3, 560, 324},
        LayoutCase{"HEAD", 1, 5, 168, 324}, LayoutCase{"HEAD", 1, 6, 140, 216},
        LayoutCase{"HEAD", 3, 7, 360, 216},  // odd ones a row lower
        LayoutCase{"HEAD", 4, 7, 480, 324},
        LayoutCase{"HEAD", 2, 9, 186, 324},  // 186.67 in whole pixels
        LayoutCase{"HEAD", 1, 10, 117.6f, 216}, LayoutCase{"HEAD", 1, 12, 105, 216},
        LayoutCase{"HEAD", 2, 12, 168, 324}, LayoutCase{"HEAD", 1, 20, 79.8f, 216},
        LayoutCase{"HEAD", 1, 21, 116, 280.8f},  // four rows from 21 on
        LayoutCase{"HEAD", 6, 25, 245.28f, 172.8f},
        LayoutCase{"", 0, 1, 299, 384, kOddLeft},  // half of an odd left area in whole pixels
        LayoutCase{"", 1, 3, 199, 230.4f, kOddLeft},
        // Tags are case-sensitive.
        LayoutCase{"ptero_wings", 0, 2, 420, 648},
        // Caterpillar segments.
        LayoutCase{"CATERPILLER_SEGMENTS", 1, 5, 97.44f, 324},
        LayoutCase{"CATERPILLER_SEGMENTS", 2, 5, 312.48f, 324},
        LayoutCase{"CATERPILLER_SEGMENTS", 3, 5, 527.52f, 324},
        LayoutCase{"CATERPILLER_SEGMENTS", 4, 5, 742.56f, 324},
        LayoutCase{"CATERPILLER_SEGMENTS", 0, 5, 420, 648},  // falls through
        // Dragonfly wings, the E variant.
        LayoutCase{"DRAGONFLY_WINGS_E", 0, 4, 420, 672.3f},
        LayoutCase{"DRAGONFLY_WINGS_E", 1, 2, 420, 243},
        LayoutCase{"DRAGONFLY_WINGS_E", 1, 4, 420, 243},
        LayoutCase{"DRAGONFLY_WINGS_E", 2, 4, 420, 355.5f},
        LayoutCase{"DRAGONFLY_WINGS_E", 3, 4, 420, 130.5f},
        LayoutCase{"DRAGONFLY_WINGS_E", 1, 3, 280, 324},  // falls through
        LayoutCase{"DRAGONFLY_WINGS_E", 2, 3, 560, 324},  // falls through
        LayoutCase{"DRAGONFLY_WINGS_E", 1, 1, 420, 0},    // falls through to n = 1
        // Dragonfly wings.
        LayoutCase{"DRAGONFLY_WINGS", 0, 4, 328.59375f, 672.3f},
        LayoutCase{"DRAGONFLY_WINGS", 1, 4, 511.40625f, 672.3f},
        LayoutCase{"DRAGONFLY_WINGS", 2, 4, 420, 243},
        LayoutCase{"DRAGONFLY_WINGS", 3, 4, 420, 243},
        // Pterosaur wings and their O variant.
        LayoutCase{"PTERO_WINGS", 0, 1, 245, 540}, LayoutCase{"PTERO_WINGS", 1, 3, 595, 324},
        LayoutCase{"PTERO_WINGS", 2, 3, 595, 324}, LayoutCase{"PTERO_WINGS_O", 0, 2, 350, 540},
        LayoutCase{"PTERO_WINGS_O", 1, 2, 700, 324},
        // Macaw wings.
        LayoutCase{"ARA_WINGS", 1, 4, 280, 426.5074f},
        LayoutCase{"ARA_WINGS", 2, 4, 560, 356.1949f},
        LayoutCase{"ARA_WINGS", 3, 4, 280, 285.8824f},
        LayoutCase{"ARA_WINGS", 0, 4, 420, 648},  // falls through
        // No row covers these; they get the worked piece's place rather than a division by 0.
        LayoutCase{"HEAD", 0, 0, 420, 648}, LayoutCase{"HEAD", -1, 3, 420, 648}));

using FigureAreaCentre = app_test::AppTest;

TEST_F(FigureAreaCentre, IsTheMiddleOfTheRightArea) {
  Parameters* p = Parameters::getInstance();
  p->setScreenMetrics(computeScreenMetrics({1920, 1080}, {1920, 1080}));
  EXPECT_EQ(p->getMainFigureLayerCenter(), engine::Vec2(1380, 540));

  p->setScreenMetrics(computeScreenMetrics({2048, 1536}, {2048, 1536}));
  EXPECT_EQ(p->getMainFigureLayerCenter(), engine::Vec2(1408, 768));
}

}  // namespace
