// Decoding pictures from bytes (camera photos, atlas textures): PNG, JPEG, PKM (ETC1), PVR and
// PVR.CCZ; broken bytes fail with one diagnostic line and never crash.
#include <gtest/gtest.h>

#include <turbojpeg.h>
#include <zlib.h>
#include <algorithm>
#include <cmath>

#include <cstring>

#include "engine/formats/etc1.h"
#include "engine/nodes/sprite.h"
#include "engine/render/etc1_expand.h"
#include "engine/render/gl_context_state.h"
#include "engine/render/image.h"
#include "engine/render/texture_cache.h"
#include "support/render_fixture.h"
#include "support/temp_dir.h"

namespace {

using engine::Color4B;
using engine::Image;
using engine::PixelFormat;
using namespace render_testing;

std::vector<uint8_t> encodeJpeg(int w, int h, Color4B c) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < w * h; ++i)
    rgb.insert(rgb.end(), {c.r, c.g, c.b});
  tjhandle handle = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  EXPECT_EQ(tjCompress2(handle, rgb.data(), w, 0, h, TJPF_RGB, &jpeg, &size, TJSAMP_444, 95, 0), 0);
  std::vector<uint8_t> bytes(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(handle);
  return bytes;
}

std::vector<uint8_t> pngBytes(const std::vector<uint8_t>& rgba, int w, int h) {
  testing_support::TempDir dir;
  Image image;
  EXPECT_TRUE(image.initWithRawData(rgba, w, h, PixelFormat::RGBA8888, false));
  EXPECT_TRUE(image.saveToFile(dir.file("p.png")));
  const std::string text = testing_support::readFile(dir.file("p.png"));
  return {text.begin(), text.end()};
}

void le32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(uint8_t(v >> (8 * i)));
}

// A PVR v3 file of width x height RGBA8888 pixels.
std::vector<uint8_t> pvrBytes(const std::vector<uint8_t>& rgba, int w, int h, bool premultiplied,
                              uint32_t channelNames = 0x61626772, uint32_t bits = 0x08080808) {
  std::vector<uint8_t> out;
  le32(out, 0x03525650);
  le32(out, premultiplied ? 2 : 0);
  le32(out, channelNames);
  le32(out, bits);
  le32(out, 0);  // colour space
  le32(out, 0);  // channel type
  le32(out, uint32_t(h));
  le32(out, uint32_t(w));
  le32(out, 1);  // depth
  le32(out, 1);  // surfaces
  le32(out, 1);  // faces
  le32(out, 1);  // mipmaps
  le32(out, 4);  // metadata bytes, skipped
  out.insert(out.end(), {0xAA, 0xBB, 0xCC, 0xDD});
  out.insert(out.end(), rgba.begin(), rgba.end());
  return out;
}

std::vector<uint8_t> cczBytes(const std::vector<uint8_t>& inner, uint32_t statedLength) {
  uLongf size = compressBound(inner.size());
  std::vector<uint8_t> packed(size);
  EXPECT_EQ(compress(packed.data(), &size, inner.data(), inner.size()), Z_OK);
  std::vector<uint8_t> out = {'C', 'C', 'Z', '!', 0, 0, 0, 1, 0, 0, 0, 0};
  for (int i = 3; i >= 0; --i)
    out.push_back(uint8_t(statedLength >> (8 * i)));
  out.insert(out.end(), packed.begin(), packed.begin() + long(size));
  return out;
}

std::vector<uint8_t> pkmBytes(const std::vector<uint8_t>& blocks, int w, int h, int type = 0) {
  std::vector<uint8_t> out = {'P', 'K', 'M', ' ', '1', '0', 0, uint8_t(type)};
  for (int v : {w, h, w, h}) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
  }
  out.insert(out.end(), blocks.begin(), blocks.end());
  return out;
}

// Individual mode, not flipped: left half (255,0,0), right half (0,255,0), all modifiers +2.
const uint8_t INDIVIDUAL_BLOCK[8] = {0xF0, 0x0F, 0x00, 0x00, 0, 0, 0, 0};
// Differential mode, flipped: top base 255, bottom base 255-4 steps; table 7 on top, 0 below;
// pixel (0,0) has index 3 (largest negative), the rest index 0.
const uint8_t DIFFERENTIAL_BLOCK[8] = {0xFC, 0x00, 0x00, 0xE3, 0x00, 0x01, 0x00, 0x01};

TEST(ImageDecoding, PngFromMemoryIsPremultipliedOnReading) {
  const std::vector<uint8_t> rgba = {255, 0, 0,   255, 0,   255, 0,   255,
                                     0,   0, 255, 255, 255, 255, 255, 128};
  Image image;
  const std::vector<uint8_t> bytes = pngBytes(rgba, 2, 2);
  ASSERT_TRUE(image.initWithImageData(bytes));
  EXPECT_EQ(image.getWidth(), 2);
  EXPECT_EQ(image.getHeight(), 2);
  EXPECT_EQ(image.getPixelFormat(), PixelFormat::RGBA8888);
  EXPECT_TRUE(image.hasPremultipliedAlpha());
  const std::vector<uint8_t> expected = {255, 0, 0,   255, 0,   255, 0,   255,
                                         0,   0, 255, 255, 128, 128, 128, 128};
  EXPECT_EQ(image.getData(), expected);
}

// Every colour with every alpha: each channel is c * a / 255 rounded to the nearest.
TEST(ImageDecoding, PremultiplyingRoundsEveryColourAndAlphaToTheNearest) {
  std::vector<uint8_t> rgba;
  for (int a = 0; a < 256; ++a)
    for (int c = 0; c < 256; ++c)
      rgba.insert(rgba.end(), {uint8_t(c), uint8_t(255 - c), uint8_t(c), uint8_t(a)});
  Image image;
  ASSERT_TRUE(image.initWithImageData(pngBytes(rgba, 256, 256)));
  const std::vector<uint8_t>& got = image.getData();
  ASSERT_EQ(got.size(), rgba.size());
  int wrong = 0;
  for (size_t i = 0; i < got.size(); i += 4) {
    const unsigned a = rgba[i + 3];
    for (int c = 0; c < 3; ++c) {
      const double exact = rgba[i + c] * a / 255.0;
      if (got[i + c] != static_cast<uint8_t>(std::floor(exact + 0.5))) ++wrong;
    }
    if (got[i + 3] != a) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

TEST(ImageDecoding, JpegFromMemoryDecodesToOpaqueRgb) {
  Image image;
  ASSERT_TRUE(image.initWithImageData(encodeJpeg(24, 16, {200, 100, 50, 255})));
  EXPECT_EQ(image.getWidth(), 24);
  EXPECT_EQ(image.getHeight(), 16);
  EXPECT_EQ(image.getPixelFormat(), PixelFormat::RGB888);
  const std::vector<uint8_t> rgba = image.toRGBA();
  EXPECT_TRUE(near({rgba[0], rgba[1], rgba[2], rgba[3]}, {200, 100, 50, 255}, 3));
}

TEST(ImageDecoding, Etc1BlocksDecodeByTheirModeTableAndIndices) {
  uint8_t rgb[48];
  engine::etc1::decodeBlock(INDIVIDUAL_BLOCK, rgb);
  auto pixel = [&](int x, int y) {
    return Color4B{rgb[(y * 4 + x) * 3], rgb[(y * 4 + x) * 3 + 1], rgb[(y * 4 + x) * 3 + 2], 255};
  };
  EXPECT_EQ(pixel(0, 0), (Color4B{255, 2, 2, 255}));
  EXPECT_EQ(pixel(1, 3), (Color4B{255, 2, 2, 255}));
  EXPECT_EQ(pixel(2, 0), (Color4B{2, 255, 2, 255}));
  EXPECT_EQ(pixel(3, 3), (Color4B{2, 255, 2, 255}));

  engine::etc1::decodeBlock(DIFFERENTIAL_BLOCK, rgb);
  EXPECT_EQ(pixel(0, 0), (Color4B{72, 0, 0, 255})) << "255 - 183";
  EXPECT_EQ(pixel(1, 0), (Color4B{255, 47, 47, 255})) << "+47, clamped";
  EXPECT_EQ(pixel(0, 3), (Color4B{224, 2, 2, 255})) << "second base 27 -> 222, +2";
}

TEST(ImageDecoding, PvrAndItsCczWrappingGiveTheSamePixels) {
  const std::vector<uint8_t> rgba = {10, 20, 30, 255, 40, 50, 60, 128};
  const std::vector<uint8_t> pvr = pvrBytes(rgba, 2, 1, true);
  Image plain, wrapped;
  ASSERT_TRUE(plain.initWithImageData(pvr));
  ASSERT_TRUE(wrapped.initWithImageData(cczBytes(pvr, uint32_t(pvr.size()))));
  for (Image* image : {&plain, &wrapped}) {
    EXPECT_EQ(image->getWidth(), 2);
    EXPECT_EQ(image->getHeight(), 1);
    EXPECT_EQ(image->getData(), rgba);
    EXPECT_TRUE(image->hasPremultipliedAlpha()) << "flag bit 1 of the header";
  }
  Image grey;
  ASSERT_TRUE(grey.initWithImageData(pvrBytes({7, 8}, 2, 1, false, 0x61, 0x08)));
  EXPECT_EQ(grey.getPixelFormat(), PixelFormat::A8);
}

struct BadBytes {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* reason;  // a word the diagnostic must contain
};

void PrintTo(const BadBytes& b, std::ostream* os) {
  *os << b.name;
}

class ImageRejects : public ::testing::TestWithParam<BadBytes> {};

TEST_P(ImageRejects, WithOneDiagnosticLineAndNoPixels) {
  const BadBytes& bad = GetParam();
  Image image;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(image.initWithImageData(bad.bytes, "photo"));
  const std::string diagnostic = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(diagnostic.begin(), diagnostic.end(), '\n'), 1) << diagnostic;
  EXPECT_EQ(diagnostic.rfind("image: photo: ", 0), 0u) << diagnostic;
  EXPECT_NE(diagnostic.find(bad.reason), std::string::npos) << diagnostic;
  EXPECT_EQ(image.getWidth(), 0);
  EXPECT_TRUE(image.getData().empty());
}

std::vector<uint8_t> truncated(std::vector<uint8_t> bytes, size_t keep) {
  bytes.resize(std::min(keep, bytes.size()));
  return bytes;
}

const std::vector<uint8_t> SOME_PVR = pvrBytes(std::vector<uint8_t>(16, 9), 2, 2, false);

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageRejects,
    ::testing::Values(
        BadBytes{"empty", {}, "no data"},
        BadBytes{
            "unknown_format", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "not a PNG"},
        BadBytes{"truncated_png", truncated(pngBytes(std::vector<uint8_t>(64 * 4, 77), 8, 8), 40),
                 "PNG"},
        BadBytes{"truncated_jpeg", truncated(encodeJpeg(32, 32, {1, 2, 3, 255}), 30), "JPEG"},
        BadBytes{"pkm_not_etc1", pkmBytes(std::vector<uint8_t>(8), 4, 4, 3), "not ETC1"},
        BadBytes{"pkm_short_data", pkmBytes(std::vector<uint8_t>(8), 8, 8), "truncated"},
        BadBytes{"pvr_compressed_format", pvrBytes({}, 4, 4, false, 2, 0), "pixel format"},
        BadBytes{"pvr_short_data", truncated(SOME_PVR, SOME_PVR.size() - 3), "truncated"},
        BadBytes{"ccz_wrong_length", cczBytes(SOME_PVR, uint32_t(SOME_PVR.size() + 10)), "CCZ"},
        BadBytes{"ccz_huge_length", cczBytes(SOME_PVR, 0xFFFFFFF0u), "length"},
        BadBytes{"ccz_not_zlib",
                 {'C', 'C', 'Z', '!', 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 8, 1, 2, 3, 4},
                 "zlib"}),
    [](const auto& info) { return info.param.name; });

// An 8x4 texture drawn with each texel 8x8 pixels, from the bottom-left corner.
void showTexels(engine::Scene* scene, engine::Texture2D* texture) {
  texture->setAliasTexParameters();
  engine::Sprite* sprite = engine::Sprite::createWithTexture(texture);
  sprite->setAnchorPoint({0, 0});
  sprite->setScale(8);
  scene->addChild(sprite);
}

// Every texel of showTexels' picture as the CPU decoder's RGBA rows (top first) say.
void expectTexelsAsDecoded(const Pixels& pixels, const std::vector<uint8_t>& cpu) {
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      const size_t i = (size_t(y) * 8 + x) * 4;
      const Color4B expected{cpu[i], cpu[i + 1], cpu[i + 2], 255};
      // Texel (x, y) counted from the top lands at screen y (3 - y) from the bottom.
      const Color4B drawn = pixels.at(x * 8 + 4, (3 - y) * 8 + 4);
      EXPECT_TRUE(near(drawn, expected, 1))
          << "texel " << x << "," << y << ": " << describe(drawn) << " vs " << describe(expected);
    }
}

// The ways an ETC1 texture reaches the GL: compressed (the GL decodes it), and decoded here
// first, as on a GL without the extension and on a software rasterizer (which has it but is
// given decoded pixels). Each way it must draw what the CPU decoder says.
struct Etc1Path {
  const char* name;
  bool extensionDisabled;
  bool compressedForced;
};

class Etc1Texture : public RenderTest, public ::testing::WithParamInterface<Etc1Path> {
 protected:
  void TearDown() override {
    engine::GLContextState::setExtensionDisabled(ETC1_EXTENSION, false);
    engine::GLContextState::setCompressedEtc1Forced(false);
    RenderTest::TearDown();
  }
  static constexpr const char* ETC1_EXTENSION = "GL_OES_compressed_ETC1_RGB8_texture";
};

TEST_P(Etc1Texture, DrawsLikeTheCpuDecoder) {
  const Etc1Path path = GetParam();
  engine::GLContextState::setExtensionDisabled(ETC1_EXTENSION, path.extensionDisabled);
  engine::GLContextState::setCompressedEtc1Forced(path.compressedForced);
  if (!path.extensionDisabled && !engine::GLContextState::hasExtension(ETC1_EXTENSION))
    GTEST_SKIP() << "this GL cannot take ETC1 textures; the CPU case covers it";
  // An 8x4 PKM: the individual block, then the differential one.
  std::vector<uint8_t> blocks(INDIVIDUAL_BLOCK, INDIVIDUAL_BLOCK + 8);
  blocks.insert(blocks.end(), DIFFERENTIAL_BLOCK, DIFFERENTIAL_BLOCK + 8);
  Image image;
  ASSERT_TRUE(image.initWithImageData(pkmBytes(blocks, 8, 4)));
  EXPECT_EQ(image.getPixelFormat(), PixelFormat::ETC1);
  const std::vector<uint8_t> cpu = image.toRGBA();

  engine::Scene* scene = runScene();
  engine::Texture2D* texture = engine::Texture2D::createWithImage(&image);
  showTexels(scene, texture);
  expectTexelsAsDecoded(frame(), cpu);
}

INSTANTIATE_TEST_SUITE_P(Paths, Etc1Texture,
                         ::testing::Values(Etc1Path{"compressed", false, true},
                                           Etc1Path{"decoded_without_the_extension", true, false},
                                           Etc1Path{"as_this_gl_prefers", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Decoded in bands on several threads, each block straight into the rows: every texel equals
// what the plain decoder gives, band edges and clamped colours included.
TEST(Etc1Expand, DecodesLikeThePlainDecoder) {
  struct Case {
    int w, h;
    uint32_t seed;
  };
  // One block; one band; four bands; eight bands of a wide picture.
  for (const Case& c :
       {Case{4, 4, 1}, Case{64, 64, 7}, Case{64, 1024, 12345}, Case{512, 2048, 99}}) {
    std::vector<uint8_t> blocks(size_t(c.w / 4) * size_t(c.h / 4) * 8);
    uint32_t seed = c.seed;
    for (uint8_t& b : blocks) {
      seed = seed * 1103515245u + 12345u;
      b = uint8_t(seed >> 24);
    }
    // Extremes in the first blocks: all bits set (darkest and brightest clamps) and none.
    if (blocks.size() >= 16) std::fill(blocks.begin(), blocks.begin() + 8, uint8_t(0xff));
    if (blocks.size() >= 16) std::fill(blocks.begin() + 8, blocks.begin() + 16, uint8_t(0));
    const std::vector<uint8_t> rgb = engine::etc1::decodeToRGB(blocks.data(), c.w, c.h);
    const std::vector<uint8_t> rgba = engine::decodeEtc1ToRGBA(blocks.data(), c.w, c.h);
    ASSERT_EQ(rgba.size(), size_t(c.w) * size_t(c.h) * 4);
    int wrong = 0;
    for (size_t p = 0; p < size_t(c.w) * size_t(c.h); ++p)
      for (int ch = 0; ch < 4; ++ch)
        if (rgba[p * 4 + ch] != (ch < 3 ? rgb[p * 3 + ch] : 255)) ++wrong;
    EXPECT_EQ(wrong, 0) << c.w << "x" << c.h;
  }
}

class TextureCacheTest : public RenderTest {
 protected:
  void TearDown() override {
    engine::TextureCache::getInstance().removeAllTextures();
    RenderTest::TearDown();
  }
  testing_support::TempDir dir;
};

TEST_F(TextureCacheTest, LoadsEachFileOnceAndDropsWhatNobodyUses) {
  const std::string png = dir.file("a.png");
  {
    const std::vector<uint8_t> bytes = pngBytes(std::vector<uint8_t>(16, 200), 2, 2);
    std::FILE* f = std::fopen(png.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  const std::vector<uint8_t> pvr = pvrBytes(std::vector<uint8_t>(16, 50), 2, 2, false);
  const std::vector<uint8_t> ccz = cczBytes(pvr, uint32_t(pvr.size()));
  const std::string cczPath = dir.file("b.pvr.ccz");
  std::FILE* f = std::fopen(cczPath.c_str(), "wb");
  std::fwrite(ccz.data(), 1, ccz.size(), f);
  std::fclose(f);

  auto& cache = engine::TextureCache::getInstance();
  engine::Texture2D* a = cache.addImage(png);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(cache.addImage(png), a);
  engine::Texture2D* b = cache.addImage(cczPath);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->getPixelsWide(), 2);
  EXPECT_EQ(cache.getTextureCount(), 2u);

  engine::Scene* scene = runScene();  // drains the autorelease pool: only holders keep textures
  scene->addChild(engine::Sprite::createWithTexture(a));
  cache.removeUnusedTextures();
  EXPECT_EQ(cache.getTextureForKey(png), a) << "a sprite still shows it";
  EXPECT_EQ(cache.getTextureForKey(cczPath), nullptr);
  cache.removeTextureForKey(png);
  EXPECT_EQ(cache.getTextureCount(), 0u);

  testing::internal::CaptureStderr();
  EXPECT_EQ(cache.addImage(dir.file("missing.png")), nullptr);
  EXPECT_EQ(engine::Sprite::create(dir.file("missing.png")), nullptr);
  const std::string diagnostics = testing::internal::GetCapturedStderr();
  EXPECT_NE(diagnostics.find("missing.png"), std::string::npos);
}

TEST_F(TextureCacheTest, AddImagesDecodesSideBySideAndKeepsWhatIsCached) {
  auto write = [&](const std::string& name, uint8_t value, int size) {
    const std::vector<uint8_t> bytes =
        pngBytes(std::vector<uint8_t>(size_t(size) * size * 4, value), size, size);
    const std::string path = dir.file(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  };
  const std::string a = write("a.png", 10, 4), b = write("b.png", 20, 8),
                    c = write("c.png", 30, 16);
  auto& cache = engine::TextureCache::getInstance();
  engine::Texture2D* early = cache.addImage(a);
  ASSERT_NE(early, nullptr);

  testing::internal::CaptureStderr();
  cache.addImages({a, b, dir.file("missing.png"), c, b});
  const std::string diagnostics = testing::internal::GetCapturedStderr();
  EXPECT_NE(diagnostics.find("missing.png"), std::string::npos);
  EXPECT_EQ(cache.getTextureCount(), 3u) << "a, b and c once each; the missing file left out";
  EXPECT_EQ(cache.getTextureForKey(a), early) << "what was cached stays the same texture";
  ASSERT_NE(cache.getTextureForKey(b), nullptr);
  ASSERT_NE(cache.getTextureForKey(c), nullptr);
  EXPECT_EQ(cache.getTextureForKey(b)->getPixelsWide(), 8);
  EXPECT_EQ(cache.getTextureForKey(c)->getPixelsWide(), 16);
  EXPECT_EQ(cache.addImage(c), cache.getTextureForKey(c)) << "later lookups find it cached";
}

// The pictures decoded side by side hand their pixels to the textures instead of copying them:
// what is drawn is still the whole picture.
TEST_F(TextureCacheTest, SheetsDecodedSideBySideAreDrawnWhole) {
  auto write = [&](const std::string& name, engine::Color4B colour, int size) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < size * size; ++i)
      rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, colour.a});
    const std::vector<uint8_t> bytes = pngBytes(rgba, size, size);
    const std::string path = dir.file(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  };
  const engine::Color4B red{255, 0, 0, 255}, green{0, 255, 0, 255};
  const std::string a = write("red.png", red, 32), b = write("green.png", green, 16);
  auto& cache = engine::TextureCache::getInstance();
  cache.addImages({a, b});
  engine::Scene* scene = runScene();
  engine::Sprite* left = engine::Sprite::createWithTexture(cache.getTextureForKey(a));
  left->setPosition(32, 64);
  scene->addChild(left);
  engine::Sprite* right = engine::Sprite::createWithTexture(cache.getTextureForKey(b));
  right->setPosition(96, 64);
  scene->addChild(right);
  const Pixels pixels = frame();
  struct Probe {
    int x, y;
    engine::Color4B colour;
  };
  for (const Probe& p :
       {Probe{17, 49, red}, Probe{46, 78, red}, Probe{89, 57, green}, Probe{103, 71, green}})
    EXPECT_TRUE(near(pixels.at(p.x, p.y), p.colour))
        << "(" << p.x << "," << p.y << "): " << describe(pixels.at(p.x, p.y));
}

// A picture decoded ahead on a worker is the one addImage hands out, decoded once; a prefetch
// of a missing file fails where the picture is asked for, with one diagnostic.
TEST_F(TextureCacheTest, PrefetchedPicturesAreWhatAddImageFinds) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < 16 * 16; ++i)
    rgba.insert(rgba.end(), {255, 0, 0, 255});
  const std::vector<uint8_t> bytes = pngBytes(rgba, 16, 16);
  const std::string png = dir.file("red.png");
  std::FILE* f = std::fopen(png.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  const std::string missing = dir.file("missing.png");

  auto& cache = engine::TextureCache::getInstance();
  testing::internal::CaptureStderr();
  cache.prefetchImage(png);
  cache.prefetchImage(png);  // already on its way: not decoded twice
  cache.prefetchImage(missing);
  EXPECT_EQ(cache.getTextureCount(), 0u) << "nothing is cached before it is asked for";
  engine::Texture2D* texture = cache.addImage(png);
  EXPECT_EQ(cache.addImage(missing), nullptr);
  const std::string diagnostics = testing::internal::GetCapturedStderr();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->getPixelsWide(), 16);
  EXPECT_EQ(cache.addImage(png), texture);
  const size_t named = diagnostics.find("missing.png");
  EXPECT_NE(named, std::string::npos);
  EXPECT_EQ(diagnostics.find("missing.png", named + 1), std::string::npos) << diagnostics;

  engine::Scene* scene = runScene();
  engine::Sprite* sprite = engine::Sprite::createWithTexture(texture);
  sprite->setPosition(32, 32);
  scene->addChild(sprite);
  const Pixels pixels = frame();
  EXPECT_TRUE(near(pixels.at(32, 32), Color4B{255, 0, 0, 255})) << describe(pixels.at(32, 32));

  // A decode still running when the cache is cleared is waited for, not left behind.
  cache.prefetchImage(png);
  cache.removeAllTextures();
  EXPECT_EQ(cache.getTextureCount(), 0u);
}

// An ETC1 picture prefetched while the GL is still starting is decoded to RGBA on the worker
// too; whichever way the GL then takes it, it draws what the CPU decoder says.
struct PrefetchedEtc1Case {
  const char* name;
  bool glStarting;        // a context is pending while the prefetch begins
  bool compressedForced;  // the GL is handed the blocks although it was decoded ahead
};

class PrefetchedEtc1 : public TextureCacheTest,
                       public ::testing::WithParamInterface<PrefetchedEtc1Case> {
 protected:
  void TearDown() override {
    engine::GLContextState::setPendingContext(nullptr);
    engine::GLContextState::setCompressedEtc1Forced(false);
    TextureCacheTest::TearDown();
  }
};

TEST_P(PrefetchedEtc1, DrawsLikeTheCpuDecoder) {
  const PrefetchedEtc1Case c = GetParam();
  std::vector<uint8_t> blocks(INDIVIDUAL_BLOCK, INDIVIDUAL_BLOCK + 8);
  blocks.insert(blocks.end(), DIFFERENTIAL_BLOCK, DIFFERENTIAL_BLOCK + 8);
  const std::vector<uint8_t> bytes = pkmBytes(blocks, 8, 4);
  const std::string pkm = dir.file("logo.pkm");
  std::FILE* f = std::fopen(pkm.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  Image image;
  ASSERT_TRUE(image.initWithImageData(bytes));
  const std::vector<uint8_t> cpu = image.toRGBA();

  auto& cache = engine::TextureCache::getInstance();
  // A pending context that is never completed here: the test's own context stays current.
  if (c.glStarting) engine::GLContextState::setPendingContext([] {});
  EXPECT_EQ(engine::GLContextState::isContextPending(), c.glStarting);
  cache.prefetchImage(pkm);
  engine::GLContextState::setPendingContext(nullptr);
  engine::GLContextState::setCompressedEtc1Forced(c.compressedForced);
  engine::Scene* scene = runScene();
  engine::Texture2D* texture = cache.addImage(pkm);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->getPixelFormat(), PixelFormat::ETC1);
  EXPECT_TRUE(texture->isOpaqueFormat());
  showTexels(scene, texture);
  expectTexelsAsDecoded(frame(), cpu);
}

INSTANTIATE_TEST_SUITE_P(Ways, PrefetchedEtc1,
                         ::testing::Values(PrefetchedEtc1Case{"decoded_ahead", true, false},
                                           PrefetchedEtc1Case{"decoded_ahead_but_given_compressed",
                                                              true, true},
                                           PrefetchedEtc1Case{"not_decoded_ahead", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
