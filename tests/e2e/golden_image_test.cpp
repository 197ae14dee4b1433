// The golden comparison itself: what counts as a differing pixel and a matching screen, the
// shrinking the goldens are kept at, and the files it reads and writes.
#include "golden_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

golden::Picture flat(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  golden::Picture picture;
  picture.width = width;
  picture.height = height;
  for (int i = 0; i < width * height; ++i)
    picture.rgb.insert(picture.rgb.end(), {r, g, b});
  return picture;
}

// The position must lie inside the picture, as the index is not checked.
void setPixel(golden::Picture& picture, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
  uint8_t* p = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
  p[0] = r;
  p[1] = g;
  p[2] = b;
}

// One row of the table below: the change made to a flat picture and the outcome expected under the
// test's fixed thresholds.
struct Difference {
  const char* what;
  int changedPixels;  // of 100 x 10, each changed in green by `by`
  int by;
  bool matches;
  int differing;
};

// gtest prints a parameter through this operator, so a failing case shows its description.
std::ostream& operator<<(std::ostream& out, const Difference& d) {
  return out << d.what;
}

class GoldenCompare : public testing::TestWithParam<Difference> {};

TEST_P(GoldenCompare, CountsPixelsBeyondTheToleranceAgainstTheAllowedShare) {
  const Difference& d = GetParam();
  const golden::Picture expected = flat(100, 10, 200, 100, 50);
  golden::Picture actual = expected;
  // Walking row by row gives each change its own pixel, up to all 1000; `by` may be at most 155,
  // or the green value would wrap.
  for (int i = 0; i < d.changedPixels; ++i)
    setPixel(actual, i % 100, i / 100, 200, static_cast<uint8_t>(100 + d.by), 50);
  // Tolerance 10, and 0.5 % of 1000 pixels: five may differ.
  const golden::Comparison result = golden::compare(actual, expected, {10, 0.005});
  EXPECT_TRUE(result.sameSize);
  EXPECT_EQ(result.differing, d.differing);
  EXPECT_EQ(result.matches, d.matches);
  EXPECT_DOUBLE_EQ(result.share, d.differing / 1000.0);
}

// The rows sit on both sides of each limit. An offset of 10 is still within the tolerance and 11
// is beyond it; five pixels give a share of 0.005, exactly the allowed one, and six give 0.006.
INSTANTIATE_TEST_SUITE_P(Cases, GoldenCompare,
                         testing::Values(Difference{"the same picture", 0, 0, true, 0},
                                         Difference{"every pixel just within the tolerance", 1000,
                                                    10, true, 0},
                                         Difference{"five pixels just beyond it", 5, 11, true, 5},
                                         Difference{"six pixels beyond it", 6, 11, false, 6},
                                         Difference{"a whole row far off", 100, 120, false, 100}));

// Both pictures hold 1000 pixels of one colour and the thresholds would accept any difference, so
// only the check of width and height can make this fail to match.
TEST(GoldenCompare, ASizeOtherThanTheGoldensNeverMatches) {
  const golden::Comparison result =
      golden::compare(flat(100, 10, 1, 2, 3), flat(10, 100, 1, 2, 3), {255, 1.0});
  EXPECT_FALSE(result.sameSize);
  EXPECT_FALSE(result.matches);
  EXPECT_TRUE(result.diff.rgb.empty());
}

// With an allowed share of 0, the one changed pixel is enough for a mismatch, yet the diff must
// still keep the other seven grey: 160 + 10 * 95 / 255 = 163 in each channel.
TEST(GoldenCompare, TheDiffMarksOnlyTheDifferingPixelsInRed) {
  const golden::Picture expected = flat(4, 2, 10, 10, 10);
  golden::Picture actual = expected;
  setPixel(actual, 3, 1, 10, 10, 250);
  const golden::Comparison result = golden::compare(actual, expected, {10, 0});
  // Asserted, not expected, because the loop below indexes the diff and would run past the end of
  // a shorter one.
  ASSERT_EQ(result.diff.rgb.size(), expected.rgb.size());
  EXPECT_EQ(result.largest, 240);
  for (int i = 0; i < 8; ++i) {
    const uint8_t* p = &result.diff.rgb[static_cast<size_t>(i) * 3];
    const bool red = p[0] == 255 && p[1] == 0 && p[2] == 0;
    // Column 3 of row 1 in a picture 4 wide is pixel 1 * 4 + 3 = 7.
    EXPECT_EQ(red, i == 7) << "pixel " << i;
  }
}

TEST(GoldenShrink, AveragesEachBlockRoundedAndDropsAPartialEdge) {
  golden::Picture picture = flat(5, 3, 0, 0, 0);
  // The top-left 2 x 2 block: 0, 1, 2, 2 in red -> 5 / 4 rounds to 1; in green 255 x 4 -> 255.
  setPixel(picture, 0, 0, 0, 255, 0);
  setPixel(picture, 1, 0, 1, 255, 0);
  setPixel(picture, 0, 1, 2, 255, 0);
  setPixel(picture, 1, 1, 2, 255, 0);
  // The next block: one white pixel among three black ones -> 64 (255 / 4 rounded).
  setPixel(picture, 3, 1, 255, 255, 255);
  // Halving 5 x 3 in whole numbers gives 2 x 1, so the fifth column and third row enter no block.
  const golden::Picture small = golden::shrink(picture, 2);
  ASSERT_EQ(small.width, 2);
  ASSERT_EQ(small.height, 1);
  EXPECT_EQ(small.rgb, (std::vector<uint8_t>{1, 255, 0, 64, 64, 64}));
}

// The last pixel differs from the rest and has three distinct channels, so swapped rows, columns
// or colours would show. PNG is lossless, which allows comparing the exact bytes.
TEST(GoldenFiles, APictureSurvivesSavingAndLoading) {
  testing_support::TempDir dir;
  golden::Picture picture = flat(3, 2, 0, 128, 255);
  setPixel(picture, 2, 1, 7, 8, 9);
  ASSERT_TRUE(golden::save(picture, dir.file("p.png")));
  golden::Picture back;
  std::string error;
  ASSERT_TRUE(golden::load(dir.file("p.png"), back, &error)) << error;
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.rgb, picture.rgb);
}

// The two failures come from different steps of load: the first path cannot be opened, while the
// second opens but does not decode. Each one overwrites the shared error string, so the reason is
// checked right after its call.
TEST(GoldenFiles, AMissingOrBrokenFileIsNamedNotCrashedOn) {
  testing_support::TempDir dir;
  golden::Picture picture;
  std::string error;
  EXPECT_FALSE(golden::load(dir.file("none.png"), picture, &error));
  EXPECT_EQ(error, "cannot be read");
  EXPECT_FALSE(golden::load(dir.write("bad.png", "not a picture"), picture, &error));
  EXPECT_EQ(error, "is no picture");
}

}  // namespace
