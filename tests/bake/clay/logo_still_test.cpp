// The logo still of the interface: the clay letters at rest fill the picture's width without
// being cut, on a transparent ground, in every letter's own colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

#include "tools/bake/clay/clay_error.h"
#include "tools/bake/clay/figure_text.h"
#include "tools/bake/clay/logo_still.h"

namespace clay {
namespace {

struct Box {
  int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
};

// Where the clay itself is (opaque pixels; the soft shadow is not).
Box opaqueBox(const Image& image) {
  Box box;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.at(x, y)[3] == 255) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

TEST(LogoStill, TheNameFillsTheWidthUncutOnATransparentGround) {
  const Figure logo = readFigureFile(GLEBNIK_SOURCE_DIR "/assets/clay/logo.clay").figure;
  struct Size {
    int width, height;
  };
  // The photo card's and the info page's pictures, and a squarer one where height binds.
  for (Size size : {Size{440, 120}, Size{400, 110}, Size{200, 120}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    Image still = renderLogoStill(logo, size.width, size.height);
    ASSERT_EQ(still.width, size.width);
    ASSERT_EQ(still.height, size.height);
    for (auto [x, y] : {std::pair{0, 0},
                        {size.width - 1, 0},
                        {0, size.height - 1},
                        {size.width - 1, size.height - 1}})
      EXPECT_EQ(still.at(x, y)[3], 0);
    Box box = opaqueBox(still);
    ASSERT_LE(box.left, box.right) << "no clay drawn";
    EXPECT_GT(box.left, 0);
    EXPECT_GT(box.top, 0);
    EXPECT_LT(box.right, size.width - 1);
    EXPECT_LT(box.bottom, size.height - 1);
    // Tight framing: either the width or the height is nearly used up.
    const float across = float(box.right - box.left + 1) / size.width;
    const float tall = float(box.bottom - box.top + 1) / size.height;
    EXPECT_GT(std::max(across, tall), 0.8f) << across << " " << tall;
    EXPECT_NEAR((box.left + box.right) / 2.0f, size.width / 2.0f, size.width * 0.05f);
  }
}

TEST(LogoStill, EveryLetterShowsInItsOwnColour) {
  const Figure logo = readFigureFile(GLEBNIK_SOURCE_DIR "/assets/clay/logo.clay").figure;
  Image still = renderLogoStill(logo, 440, 120);
  std::set<int> hues;  // 30-degree sectors of the clearly coloured clay
  for (size_t i = 0; i < still.rgba.size(); i += 4) {
    const uint8_t* p = &still.rgba[i];
    const int high = std::max({p[0], p[1], p[2]}), low = std::min({p[0], p[1], p[2]});
    if (p[3] != 255 || high - low < 90) continue;
    const float d = float(high - low);
    float hue = high == p[0]   ? std::fmod((p[1] - p[2]) / d + 6.0f, 6.0f)
                : high == p[1] ? (p[2] - p[0]) / d + 2.0f
                               : (p[0] - p[1]) / d + 4.0f;
    hues.insert(int(hue * 60.0f / 30.0f));
  }
  // Red, orange, yellow, green, blue and purple letters.
  EXPECT_GE(hues.size(), 6u);
}

TEST(LogoStill, ATinyPictureIsRefused) {
  const Figure logo = parseFigureText("piece ball group=A\n", "t").figure;
  EXPECT_THROW(renderLogoStill(logo, 4, 40), ClayError);
}

}  // namespace
}  // namespace clay
