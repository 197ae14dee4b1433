// Texture encoders: ETC1 stays within an error bound on a test picture, the containers carry
// the documented headers, CCZ round-trips and rejects damage, PNG output has no time stamp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tools/bake/core/bake_error.h"
#include "tools/bake/image/etc1.h"
#include "tools/bake/image/png_io.h"
#include "tools/bake/image/texture_files.h"

namespace {

using bake::Image;

// Smooth gradients, a hard-edged disc and a checker corner: what interface art looks like.
Image testPicture(int w, int h) {
  // Both sides must be at least 2, since the gradients divide by w - 1 and h - 1.
  Image im(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = im.at(x, y);
      double dx = x - w * 0.6, dy = y - h * 0.4;
      bool disc = dx * dx + dy * dy < (w * 0.2) * (w * 0.2);
      // Squares of 2 pixels in the top left quarter of each side, in blue only: 16 by 12 pixels of
      // a 64 by 48 picture.
      bool checker = x < w / 4 && y < h / 4 && ((x / 2 + y / 2) % 2 == 0);
      p[0] = disc ? 230 : static_cast<uint8_t>(255 * x / (w - 1));
      p[1] = disc ? 40 : static_cast<uint8_t>(255 * y / (h - 1));
      p[2] = checker ? 255 : static_cast<uint8_t>(120 + 60 * std::sin(x * 0.1));
      p[3] = 255;
    }
  return im;
}

// Signal to noise in decibels over red, green and blue; alpha is left out, as ETC1 has none.
// Higher is closer: 28 dB is a mean squared error of about 103, or some 10 steps per channel.
// Equal pictures divide by zero and give infinity, which passes any lower bound.
double psnr(const Image& a, const Image& b) {
  double sum = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (int c = 0; c < 3; ++c) {
        double d = a.at(x, y)[c] - b.at(x, y)[c];
        sum += d * d;
      }
  double mse = sum / (a.width * a.height * 3.0);
  return 10 * std::log10(255.0 * 255.0 / mse);
}

TEST(Etc1, EncodesATestPictureWithinTheErrorBound) {
  Image original = testPicture(64, 48);
  Image decoded = bake::decodeEtc1(bake::encodeEtc1(original), 64, 48);
  // Typical ETC1 quality for interface art with hard edges; a swapped bit or table drops it
  // far below 20 dB.
  EXPECT_GT(psnr(original, decoded), 28.0);
}

TEST(Etc1, FlatColoursComeBackClose) {
  const uint8_t colours[][3] = {{0, 0, 0}, {255, 255, 255}, {68, 203, 199}, {230, 38, 58}};
  for (const auto& c : colours) {
    uint8_t block[16][3];
    // All 16 pixels get the same colour, so any difference comes from how finely a block can state
    // one colour.
    for (auto& p : block)
      std::copy(c, c + 3, p);
    uint8_t out[16][3];
    bake::decodeEtc1Block(bake::encodeEtc1Block(block), out);
    for (int i = 0; i < 16; ++i)
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(out[i][k], c[k], 4) << int(c[0]) << "," << int(c[1]);
  }
}

TEST(Etc1, OddSizesArePaddedToWholeBlocks) {
  Image original(10, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 10; ++x) {
      uint8_t* p = original.at(x, y);
      p[0] = static_cast<uint8_t>(100 + 6 * x);
      p[1] = static_cast<uint8_t>(60 + 8 * y);
      p[2] = 128;
      p[3] = 255;
    }
  std::string blocks = bake::encodeEtc1(original);
  // 10 by 7 is padded to 12 by 8, which is 3 by 2 blocks of 8 bytes each, 48 in all.
  EXPECT_EQ(blocks.size(), 3u * 2u * 8u);
  EXPECT_GT(psnr(original, bake::decodeEtc1(blocks, 10, 7)), 30.0);
}

TEST(Pkm, HeaderNamesTheFormatAndBothSizes) {
  std::string pkm = bake::encodePkm(testPicture(10, 7));
  ASSERT_GE(pkm.size(), 16u);
  EXPECT_EQ(pkm.substr(0, 6), "PKM 10");
  // Five big-endian 16-bit numbers from byte 6 on: the format, the padded size 12 by 8, then the
  // true size 10 by 7.
  const unsigned char expected[10] = {0, 0, 0, 12, 0, 8, 0, 10, 0, 7};
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(static_cast<unsigned char>(pkm[6 + i]), expected[i]) << i;
  EXPECT_EQ(pkm.size(), 16u + 3 * 2 * 8);
}

TEST(Pvr, VersionThreeHeaderThenRawPixels) {
  Image im = testPicture(5, 3);
  std::string pvr = bake::encodePvr(im);
  // A header of 52 bytes, then 4 bytes a pixel: 112 for 5 by 3.
  ASSERT_EQ(pvr.size(), 52u + 5 * 3 * 4);
  EXPECT_EQ(pvr.substr(0, 4), std::string("PVR\3"));
  EXPECT_EQ(pvr.substr(8, 8), std::string("rgba\x08\x08\x08\x08"));
  // Height comes before width in this header. The sides differ so that a swap shows.
  EXPECT_EQ(static_cast<unsigned char>(pvr[24]), 3u);  // height
  EXPECT_EQ(static_cast<unsigned char>(pvr[28]), 5u);  // width
  EXPECT_EQ(0, std::memcmp(pvr.data() + 52, im.rgba.data(), im.rgba.size()));
}

TEST(Ccz, RoundTripsAndRejectsDamage) {
  std::string pvr = bake::encodePvr(testPicture(33, 17));
  std::string ccz = bake::wrapCcz(pvr);
  EXPECT_EQ(ccz.substr(0, 4), "CCZ!");
  EXPECT_LT(ccz.size(), pvr.size());
  EXPECT_EQ(bake::unwrapCcz(ccz), pvr);
  EXPECT_EQ(bake::unwrapCcz(bake::wrapCcz("")), "");

  std::string badMagic = ccz;
  badMagic[0] = 'X';
  EXPECT_THROW(bake::unwrapCcz(badMagic), bake::BakeError);
  EXPECT_THROW(bake::unwrapCcz(ccz.substr(0, ccz.size() / 2)), bake::BakeError);
  std::string wrongLength = ccz;
  // Byte 15 is the lowest of the big-endian unpacked length. The PVR has 2296 bytes, so the header
  // now claims 2297 while the packed data is untouched.
  wrongLength[15] = static_cast<char>(wrongLength[15] + 1);
  EXPECT_THROW(bake::unwrapCcz(wrongLength), bake::BakeError);
}

TEST(Png, RoundTripsWithoutTimeStamps) {
  Image im = testPicture(20, 9);
  // A fully transparent pixel that still has colour: an encoder that dropped or premultiplied it
  // would fail the comparison below.
  im.at(3, 3)[3] = 0;
  std::string png = bake::encodePng(im);
  EXPECT_EQ(bake::decodePng(png, "mem"), im);
  EXPECT_EQ(png.find("tIME"), std::string::npos);
  // Encoding again must give the same bytes, which a stamp of the current time could break.
  EXPECT_EQ(bake::encodePng(im), png);
  EXPECT_THROW(bake::decodePng("not a png", "mem"), bake::BakeError);
}

}  // namespace
