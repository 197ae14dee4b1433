// The contrast of two colours and the readable shade of a text colour: the known ratios, a
// colour that reads kept as it is, a pale one darkened just enough and in its own hue.
#include "modelling/text_contrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

const engine::Color3B kWhite{255, 255, 255};

TEST(TextContrast, RatiosOfKnownPairs) {
  EXPECT_NEAR(text_contrast::ratio({0, 0, 0}, kWhite), 21.0, 1e-9);
  EXPECT_NEAR(text_contrast::ratio(kWhite, {0, 0, 0}), 21.0, 1e-9);  // either order
  EXPECT_NEAR(text_contrast::ratio({118, 118, 118}, kWhite), 4.54, 0.01);
  EXPECT_NEAR(text_contrast::ratio({0, 184, 235}, kWhite), 2.3, 0.05);
  EXPECT_NEAR(text_contrast::ratio({124, 144, 154}, {124, 144, 154}), 1.0, 1e-9);
}

TEST(TextContrast, AReadableColourIsKeptAndAPaleOneDarkenedInItsHue) {
  struct Case {
    engine::Color3B text;
    double wanted;
  };
  const Case cases[] = {{{0, 184, 235}, 3.0},   {{68, 203, 199}, 3.0}, {{255, 126, 117}, 3.0},
                        {{68, 203, 199}, 4.5},  {{255, 215, 0}, 3.0},  {{230, 38, 58}, 3.0},
                        {{255, 255, 255}, 3.0}, {{0, 0, 0}, 3.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.text.r) + "," + std::to_string(c.text.g) + "," +
                 std::to_string(c.text.b) + " at " + std::to_string(c.wanted));
    const engine::Color3B shade = text_contrast::readableOn(c.text, kWhite, c.wanted);
    EXPECT_GE(text_contrast::ratio(shade, kWhite), c.wanted);
    if (text_contrast::ratio(c.text, kWhite) >= c.wanted) {
      EXPECT_EQ(shade, c.text);
      continue;
    }
    EXPECT_LE(shade.r, c.text.r);
    EXPECT_LE(shade.g, c.text.g);
    EXPECT_LE(shade.b, c.text.b);
    // No lighter shade of it reads: the one found is as light as it can be (within a step).
    const double factor = (shade.r + shade.g + shade.b) / double(c.text.r + c.text.g + c.text.b);
    auto lighter = [&](std::uint8_t v) {
      return static_cast<std::uint8_t>(std::min(255.0, v * (factor + 0.02)));
    };
    const engine::Color3B lighterShade{lighter(c.text.r), lighter(c.text.g), lighter(c.text.b)};
    EXPECT_LT(text_contrast::ratio(lighterShade, kWhite), c.wanted);
  }
  EXPECT_EQ(text_contrast::readableOnWhite({0, 184, 235}),
            text_contrast::readableOn({0, 184, 235}, kWhite, text_contrast::LARGE_TEXT));
}

}  // namespace
