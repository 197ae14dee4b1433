// The atlas packer: frames never overlap, padding repeats the frame's edge, rotation and
// trimming are recorded so that every picture can be rebuilt exactly from texture + plist
// (read back with the engine's own plist reader), and pages split when one is too small.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <sstream>

#include "engine/io/plist_reader.h"
#include "tools/bake/atlas/atlas_packer.h"
#include "tools/bake/atlas/plist_writer.h"
#include "tools/bake/core/bake_error.h"

namespace {

using bake::AtlasOptions;
using bake::AtlasPage;
using bake::Image;
using bake::NamedImage;

// A picture with `border` transparent pixels around an opaque pattern unique to `seed`.
Image picture(int w, int h, int left, int top, int right, int bottom, int seed) {
  Image im(w, h);
  // The border pixels are never written and stay as the constructor left them.
  for (int y = top; y < h - bottom; ++y)
    for (int x = left; x < w - right; ++x) {
      uint8_t* p = im.at(x, y);
      p[0] = static_cast<uint8_t>(x * 7 + seed * 31);
      p[1] = static_cast<uint8_t>(y * 11 + seed * 17);
      p[2] = static_cast<uint8_t>((x ^ y) + seed);
      // Alpha stays between 128 and 255, so no pattern pixel is transparent and trimming can
      // remove only the border.
      p[3] = static_cast<uint8_t>(128 + (x + y + seed) % 128);
    }
  return im;
}

// One picture for each case the packer has to handle: untrimmed, trimmed unevenly on every side,
// trimmed on two sides only, wholly transparent, and long in either direction.
std::vector<NamedImage> mixedPictures() {
  return {
      {"wide.png", picture(60, 10, 0, 0, 0, 0, 1)},
      {"tall.png", picture(8, 70, 0, 0, 0, 0, 2)},  // packs better turned
      {"trimmed.png", picture(40, 30, 5, 3, 9, 1, 3)},
      {"corner.png", picture(20, 20, 0, 0, 12, 12, 4)},
      {"empty.png", Image(9, 7)},
      {"square.png", picture(16, 16, 0, 0, 0, 0, 5)},
  };
}

// Turns the braces and commas into spaces and reads what is left, so "{{1,2},{3,4}}" gives 1, 2,
// 3, 4 whatever the nesting.
std::vector<double> numbers(const std::string& text) {
  std::string cleaned = text;
  for (char& c : cleaned)
    if (c == '{' || c == '}' || c == ',') c = ' ';
  std::istringstream in(cleaned);
  std::vector<double> out;
  double v;
  while (in >> v)
    out.push_back(v);
  return out;
}

// Rebuilds a picture from the page texture and the frame's plist entry, the way a reader of
// the documented format would.
Image rebuild(const Image& texture, const engine::Value& frame) {
  std::vector<double> rect = numbers(frame["frame"].asString());
  std::vector<double> offset = numbers(frame["offset"].asString());
  std::vector<double> source = numbers(frame["sourceSize"].asString());
  bool rotated = frame["rotated"].asBool();
  int x = static_cast<int>(rect[0]), y = static_cast<int>(rect[1]);
  // Width and height are those of the picture before turning; a rotated frame covers h across and
  // w down in the texture.
  int w = static_cast<int>(rect[2]), h = static_cast<int>(rect[3]);
  int sw = static_cast<int>(source[0]), sh = static_cast<int>(source[1]);
  // Trimmed top-left in the original from the centre offset (y upwards).
  int left = static_cast<int>(sw / 2.0 + offset[0] - w / 2.0);
  // The offset runs from the original's centre to the trimmed part's centre. For trimmed.png, left
  // is 20 - 2 - 13 = 5 and top is 15 + 1 - 13 = 3, the borders it was made with.
  int top = static_cast<int>(sh / 2.0 - offset[1] - h / 2.0);
  Image out(sw, sh);
  for (int v = 0; v < h; ++v)
    for (int u = 0; u < w; ++u) {
      // A rotated frame is stored turned a quarter clockwise: the picture's top row is the frame's
      // rightmost column. With h = 3, the top-left pixel is read from (x + 2, y).
      const uint8_t* s = rotated ? texture.at(x + h - 1 - v, y + u) : texture.at(x + u, y + v);
      std::copy(s, s + 4, out.at(left + u, top + v));
    }
  return out;
}

TEST(AtlasPacker, FramesDoNotOverlapEvenWithTheirPadding) {
  AtlasOptions options;
  auto pages = bake::packAtlas(mixedPictures(), options);
  ASSERT_EQ(pages.size(), 1u);
  const auto& frames = pages[0].frames;
  for (size_t i = 0; i < frames.size(); ++i) {
    auto area = [&](const bake::AtlasFrame& f) {
      int w = f.rotated ? f.height : f.width, h = f.rotated ? f.width : f.height;
      // The frame with two pixels of padding on each side, as left, top, right and bottom. The
      // padded areas must not overlap either, so two neighbours stand at least four pixels apart.
      return std::array<int, 4>{f.x - 2, f.y - 2, f.x + w + 2, f.y + h + 2};
    };
    auto a = area(frames[i]);
    EXPECT_GE(a[0], 0);
    EXPECT_GE(a[1], 0);
    EXPECT_LE(a[2], pages[0].texture.width);
    EXPECT_LE(a[3], pages[0].texture.height);
    for (size_t j = i + 1; j < frames.size(); ++j) {
      auto b = area(frames[j]);
      // Right and bottom are exclusive, so areas that merely touch count as apart.
      bool apart = a[2] <= b[0] || b[2] <= a[0] || a[3] <= b[1] || b[3] <= a[1];
      EXPECT_TRUE(apart) << frames[i].name << " overlaps " << frames[j].name;
    }
  }
}

TEST(AtlasPacker, PaddingRepeatsTheEdgePixels) {
  AtlasOptions options;
  // Without rotation, a pixel's place in the frame matches its place in the picture, and the edges
  // can be compared directly.
  options.allowRotation = false;
  auto pages = bake::packAtlas({{"a.png", picture(10, 6, 0, 0, 0, 0, 9)}}, options);
  const Image& t = pages[0].texture;
  const auto& f = pages[0].frames[0];
  // Both padding pixels, at distances 1 and 2, must equal the nearest edge pixel. Repeated edges
  // keep filtered drawing from picking up a neighbour's colours.
  for (int d = 1; d <= 2; ++d) {
    for (int v = 0; v < f.height; ++v) {
      EXPECT_EQ(0, std::memcmp(t.at(f.x - d, f.y + v), t.at(f.x, f.y + v), 4));
      EXPECT_EQ(0, std::memcmp(t.at(f.x + f.width - 1 + d, f.y + v),
                               t.at(f.x + f.width - 1, f.y + v), 4));
    }
    for (int u = 0; u < f.width; ++u)
      EXPECT_EQ(0, std::memcmp(t.at(f.x + u, f.y - d), t.at(f.x + u, f.y), 4));
  }
  EXPECT_EQ(0, std::memcmp(t.at(f.x - 2, f.y - 2), t.at(f.x, f.y), 4)) << "corners too";
}

// Packs the pictures, writes the plist, reads it back and rebuilds each picture from the texture.
// The comparison covers the whole original, so a wrong offset, turn or source size shows up as a
// difference.
TEST(AtlasPacker, TrimsRotatesAndRoundTripsThroughThePlist) {
  AtlasOptions options;
  options.maxSize = 128;
  auto pictures = mixedPictures();
  auto pages = bake::packAtlas(pictures, options);
  ASSERT_EQ(pages.size(), 1u);
  bool anyRotated = false;
  engine::Value plist =
      engine::PlistReader::readString(bake::writeAtlasPlist(pages[0], "page.png"), "atlas");
  ASSERT_TRUE(plist["frames"].isMap());
  EXPECT_EQ(plist["metadata"]["textureFileName"].asString(), "page.png");
  // The wholly transparent picture must keep its entry too.
  EXPECT_EQ(plist["frames"].size(), pictures.size());
  for (const NamedImage& original : pictures) {
    const engine::Value& frame = plist["frames"][original.name];
    ASSERT_TRUE(frame.isMap()) << original.name;
    anyRotated = anyRotated || frame["rotated"].asBool();
    EXPECT_EQ(rebuild(pages[0].texture, frame), original.image) << original.name;
  }
  EXPECT_TRUE(anyRotated) << "the tall picture should have been turned";
  // The borders leave 40 - 5 - 9 = 26 by 30 - 3 - 1 = 26. Only the size is compared, because the
  // position is the packer's choice.
  const engine::Value& trimmed = plist["frames"]["trimmed.png"];
  EXPECT_EQ(trimmed["frame"].asString().substr(trimmed["frame"].asString().find("},{")),
            "},{26,26}}");
  // The trimmed part's centre is at (18, 16) from the top left and the original's at (20, 15): two
  // to the left and one lower, which is -1 with y pointing up.
  EXPECT_EQ(trimmed["offset"].asString(), "{-2,-1}");
  EXPECT_EQ(trimmed["sourceSize"].asString(), "{40,30}");
}

TEST(AtlasPacker, SplitsIntoPagesWhenOneIsTooSmall) {
  AtlasOptions options;
  options.maxSize = 64;
  std::vector<NamedImage> pictures;
  for (int i = 0; i < 9; ++i)
    pictures.push_back({"p" + std::to_string(i) + ".png", picture(28, 28, 0, 0, 0, 0, i)});
  // Each picture takes 28 + 2 + 2 = 32 pixels a side, so a page holds two by two and nine pictures
  // need at least three pages.
  auto pages = bake::packAtlas(pictures, options);
  ASSERT_GE(pages.size(), 3u);  // four 32-px slots fit a 64-px page
  size_t frames = 0;
  for (const AtlasPage& page : pages) {
    EXPECT_LE(page.texture.width, 64);
    EXPECT_LE(page.texture.height, 64);
    frames += page.frames.size();
  }
  // The total across the pages shows that no picture was dropped or packed twice.
  EXPECT_EQ(frames, pictures.size());
}

TEST(AtlasPacker, ChoosesTheSmallestPowerOfTwoPage) {
  // With padding the picture needs 20 + 4 = 24 pixels a side: too much for 16, so 32 is the next
  // power of two.
  auto pages = bake::packAtlas({{"a.png", picture(20, 20, 0, 0, 0, 0, 1)}}, AtlasOptions());
  EXPECT_EQ(pages[0].texture.width, 32);
  EXPECT_EQ(pages[0].texture.height, 32);
}

TEST(AtlasPacker, RefusesWhatCannotBePacked) {
  AtlasOptions options;
  options.maxSize = 64;
  // At 70 pixels long it exceeds the 64-pixel page whichever way it is turned.
  EXPECT_THROW(bake::packAtlas({{"big.png", picture(70, 10, 0, 0, 0, 0, 1)}}, options),
               bake::BakeError);
  // Both would fit easily; the shared name is the problem, since frames are looked up by name in
  // the plist.
  EXPECT_THROW(bake::packAtlas({{"a.png", picture(4, 4, 0, 0, 0, 0, 1)},
                                {"a.png", picture(4, 4, 0, 0, 0, 0, 2)}},
                               options),
               bake::BakeError);
}

// Packs two separately built but equal inputs, so a result that depended on memory addresses or on
// leftovers from the first run could show up here. Both the texture and the plist text must match.
TEST(AtlasPacker, SamePicturesGiveTheSameBytes) {
  auto a = bake::packAtlas(mixedPictures(), AtlasOptions());
  auto b = bake::packAtlas(mixedPictures(), AtlasOptions());
  EXPECT_EQ(a[0].texture, b[0].texture);
  EXPECT_EQ(bake::writeAtlasPlist(a[0], "x.png"), bake::writeAtlasPlist(b[0], "x.png"));
}

}  // namespace
