// The colour keys, and the photos a card is refused for: one line each, no card, and memory
// bounded by refusing oversized pictures from their header.
#include <fstream>

#include "app/parameters.h"
#include "engine/io/file_utils.h"
#include "game/photo/photo_fixture.h"
#include "photo/photo_decoder.h"
#include "photo/share_scene.h"
#include "platform/photo_data.h"

namespace photo_test {
namespace {

// Checks the table in both directions. Key 5 is missing from it on purpose: the loop below treats
// 5 like 0 or 1000, and all of them get the colour of key 8.
TEST(PhotoColorKeys, EveryTileKeyRoundTripsAndUnknownKeysGiveKeyEightsColour) {
  const struct {
    int key;
    engine::Color3B color;
  } table[] = {{1, {123, 90, 217}}, {2, {255, 167, 230}}, {3, {255, 0, 44}},  {4, {77, 77, 77}},
               {6, {255, 179, 0}},  {7, {2, 121, 255}},   {8, {0, 203, 209}}, {9, {147, 217, 1}}};
  for (const auto& row : table) {
    EXPECT_EQ(Parameters::getColorForKey(row.key), row.color) << row.key;
    EXPECT_EQ(Parameters::getKeyForColor(row.color), row.key) << row.key;
  }
  for (int key : {0, 5, -1, 10, 1000})
    EXPECT_EQ(Parameters::getColorForKey(key), (engine::Color3B{0, 203, 209})) << key;
  EXPECT_EQ(Parameters::getKeyForColor({1, 2, 3}), -1);
  // The reverse lookup is exact, with no nearest match: blue 210 instead of 209 already gives -1.
  EXPECT_EQ(Parameters::getKeyForColor({0, 203, 210}), -1);
}

class PhotoDecodingTest : public PhotoTest {};

// Each case goes through createScene, the same entry the card uses, and must give no scene and
// exactly one line of output that contains the reason.
TEST_F(PhotoDecodingTest, BadPhotosAreRefusedWithOneLineAndNoCard) {
  const std::vector<uint8_t> jpeg =
      engine::FileUtils::getInstance().getDataFromFile("Shared/Finish/Bunny.jpg");
  // Makes sure the asset was really found and is long enough that a third of it is still a JPEG
  // cut short, not an empty buffer.
  ASSERT_GT(jpeg.size(), 1000u);
  const std::vector<uint8_t> png = solidPng(64, 48, {10, 20, 30, 255});
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;  // part of the line
  } cases[] = {
      {"empty", {}, "no bytes"},
      {"50 MB", std::vector<uint8_t>(50u << 20, 0xff), "MiB"},
      {"20000 x 20000 declared", pngHeaderOnly(20000, 20000), "20000x20000"},
      {"8193 wide", pngHeaderOnly(8193, 10), "8193x10"},
      {"25 megapixels", pngHeaderOnly(5000, 5000), "5000x5000"},
      {"not a picture", std::vector<uint8_t>(300, 'x'), "cannot be read"},
      {"truncated JPEG", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 3), ""},
      {"truncated PNG", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2), ""},
  };
  for (const auto& c : cases) {
    // Both streams are captured before the call and joined afterwards, so the line is counted
    // whichever stream it goes to, and a second line on the other stream fails the test.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    engine::Scene* scene =
        ShareScene::createScene(new PhotoData(c.bytes.data(), uint32_t(c.bytes.size())));
    const std::string out =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(scene, nullptr) << c.name;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.name << ": " << out;
    EXPECT_NE(out.find(c.reason), std::string::npos) << c.name << ": " << out;
  }
}

TEST_F(PhotoDecodingTest, PhotosWithinTheLimitsAreDecoded) {
  const std::vector<uint8_t> jpeg =
      engine::FileUtils::getInstance().getDataFromFile("Shared/Finish/Bunny.jpg");
  EXPECT_EQ(PhotoDecoder::refusal(jpeg.data(), jpeg.size()), "");
  const std::vector<uint8_t> png = solidPng(64, 48, {10, 20, 30, 255});
  // Decoding is checked by size only: the image must come back with the 64 x 48 pixels that were
  // encoded.
  engine::Image* image = PhotoDecoder::decode(png.data(), png.size());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getWidth(), 64);
  EXPECT_EQ(image->getHeight(), 48);
  // The limit itself is allowed: 6000 x 4000 is 24 megapixels.
  const std::vector<uint8_t> limit = pngHeaderOnly(6000, 4000);
  // Only refusal() is asked here, not decode(), because this PNG declares 24 megapixels but holds
  // almost no picture data.
  EXPECT_EQ(PhotoDecoder::refusal(limit.data(), limit.size()), "");
}

}  // namespace
}  // namespace photo_test
