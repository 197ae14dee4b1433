// The 21 confetti pictures the final scene loads: each is baked, square (particles are drawn
// square), a bright piece on a transparent ground, and no two are alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "baked_confetti.h"
#include "tools/bake/image/png_io.h"

namespace {

namespace fs = std::filesystem;
using confetti_test::bakedConfetti;
using confetti_test::pictureNames;

// Hue in degrees and saturation (0 … 1) of an RGB colour.
std::pair<float, float> hueAndSaturation(float r, float g, float b) {
  float high = std::max({r, g, b}), low = std::min({r, g, b});
  if (high <= 0 || high == low) return {0.0f, 0.0f};
  float d = high - low, hue = 0;
  if (high == r)
    hue = std::fmod((g - b) / d + 6.0f, 6.0f);
  else if (high == g)
    hue = (b - r) / d + 2.0f;
  else
    hue = (r - g) / d + 4.0f;
  return {hue * 60.0f, d / high};
}

TEST(ConfettiPictures, EachIsBakedSquareOnATransparentGround) {
  ASSERT_FALSE(bakedConfetti().empty());
  for (const std::string& name : pictureNames()) {
    SCOPED_TRACE(name);
    fs::path file = bakedConfetti() / name;
    ASSERT_TRUE(fs::is_regular_file(file));
    ASSERT_GT(fs::file_size(file), 0u);
    bake::Image image = bake::readPng(file);
    EXPECT_EQ(image.width, image.height);
    EXPECT_GE(image.width, 64);
    for (auto [x, y] : {std::pair{0, 0},
                        {image.width - 1, 0},
                        {0, image.height - 1},
                        {image.width - 1, image.height - 1}})
      EXPECT_EQ(image.at(x, y)[3], 0) << "corner " << x << "," << y;
    size_t clear = 0, solid = 0, pixels = size_t(image.width) * image.height;
    for (size_t i = 3; i < image.rgba.size(); i += 4) {
      clear += image.rgba[i] == 0;
      solid += image.rgba[i] == 255;
    }
    // A piece big enough to see at particle size, with air round it for any turn.
    EXPECT_GT(solid, pixels * 3 / 100);
    EXPECT_GT(clear, pixels * 3 / 10);
  }
  EXPECT_TRUE(fs::is_regular_file(bakedConfetti() / "contact/confetti.png"));
}

TEST(ConfettiPictures, TheyAreTwentyOneDifferentBrightPiecesInManyColours) {
  ASSERT_FALSE(bakedConfetti().empty());
  std::vector<bake::Image> images;
  std::set<int> hues;  // 30-degree sectors of the pieces' main colours
  for (const std::string& name : pictureNames()) {
    SCOPED_TRACE(name);
    images.push_back(bake::readPng(bakedConfetti() / name));
    double r = 0, g = 0, b = 0;
    size_t solid = 0;
    const bake::Image& image = images.back();
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
      if (image.rgba[i + 3] != 255) continue;
      r += image.rgba[i];
      g += image.rgba[i + 1];
      b += image.rgba[i + 2];
      ++solid;
    }
    ASSERT_GT(solid, 0u);
    auto [hue, saturation] = hueAndSaturation(r / solid, g / solid, b / solid);
    EXPECT_GT(saturation, 0.35f) << "a dull piece";
    hues.insert(static_cast<int>(hue / 30.0f));
  }
  EXPECT_GE(hues.size(), 6u);
  for (size_t a = 0; a < images.size(); ++a)
    for (size_t b = a + 1; b < images.size(); ++b)
      EXPECT_FALSE(images[a] == images[b]) << "cnft" << a + 1 << " looks like cnft" << b + 1;
}

}  // namespace
