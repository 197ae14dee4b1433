// The launch's screen metrics over the screen sizes the game meets.
#include "app/screen_metrics.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The expected figures are written out, not recomputed with the formulas under test.
struct MetricsCase {
  float width, height;
  float layoutScale;
  int figureAreaWidth;
  float photoScale;
  bool narrowScreen;
  const char* why;
};

std::ostream& operator<<(std::ostream& out, const MetricsCase& c) {
  return out << c.width << " x " << c.height << " (" << c.why << ")";
}

class ScreenMetricsTable : public testing::TestWithParam<MetricsCase> {};

TEST_P(ScreenMetricsTable, ComputesTheMetricsOfTheVisibleSize) {
  const MetricsCase& c = GetParam();
  // The window is made slightly larger than the visible size, for example 2055 x 1539 for 2048 x
  // 1536, so that a metric taken from the wrong one shows.
  const engine::Size win{c.width + 7, c.height + 3};
  const ScreenMetrics m = computeScreenMetrics({c.width, c.height}, win);

  EXPECT_EQ(m.visibleWidth, static_cast<int>(c.width));
  EXPECT_EQ(m.visibleHeight, static_cast<int>(c.height));
  EXPECT_EQ(m.winSize, win);
  EXPECT_FLOAT_EQ(m.layoutScale, c.layoutScale);
  // The texture scale is twice the layout scale in all rows, so the two differ unless both are
  // zero.
  EXPECT_FLOAT_EQ(m.textureScale, c.layoutScale + c.layoutScale);
  EXPECT_EQ(m.figureAreaWidth, c.figureAreaWidth);
  EXPECT_FLOAT_EQ(m.photoScale, c.photoScale);
  EXPECT_EQ(m.narrowScreen, c.narrowScreen);
}

// In narrow rows the figure area is W - H / 2, with H / 2 in whole numbers: 1023 - 383 = 640.
// Otherwise it is H, or W / 2 when wide. The photo scale is W / 2048, times 0.8 when wide: 2340 /
// 2048 * 0.8 = 0.9140625. In the last row a division of zero by zero would give NaN, which equals
// nothing and would fail.
INSTANTIATE_TEST_SUITE_P(
    ScreenSizes, ScreenMetricsTable,
    testing::Values(
        MetricsCase{2048, 1536, 1.0f, 1280, 1.0f, true, "tablet, W - H / 2"},
        MetricsCase{1024, 768, 0.5f, 640, 0.5f, true, "768 has its own scale"},
        MetricsCase{1334, 750, 0.58f, 750, 0.6513671875f, false, "0.58, not 750 / 1536"},
        MetricsCase{1920, 1080, 0.703125f, 1080, 0.9375f, false, "H / 1536"},
        MetricsCase{2160, 1080, 0.703125f, 1080, 1.0546875f, false, "ratio exactly 2 is not wide"},
        MetricsCase{2340, 1080, 0.703125f, 1170, 0.9140625f, false, "wide: half width, 0.8"},
        MetricsCase{1400, 1000, 1000.0f / 1536.0f, 900, 0.68359375f, true,
                    "single-precision ratio just below 1.4"},
        MetricsCase{1136, 640, 0.5f, 640, 0.5546875f, false, "640 gives 0.5, not 0.4167"},
        MetricsCase{2208, 1242, 0.82f, 1242, 1.078125f, false, "1242 has its own scale"},
        MetricsCase{1023, 767, 767.0f / 1536.0f, 640, 0.49951171875f, true,
                    "W - H / 2 rounds toward zero"},
        MetricsCase{1920.9f, 1080.7f, 0.703125f, 1080, 0.9375f, false,
                    "fractional sizes are truncated first"},
        MetricsCase{0, 0, 0.0f, 0, 0.0f, false, "no view yet: zeros, no division by zero"}));

}  // namespace
