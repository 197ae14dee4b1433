// The atlas lists: which texture file an atlas is loaded with, the Full / Half variant, exact
// group names, removal, quiet failures and the carousel's list.
#include <gtest/gtest.h>

#include <zlib.h>
#include <algorithm>
#include <functional>

#include <cstdint>
#include <string>
#include <vector>

#include "app/screen_metrics.h"
#include "app/texture_loader.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/render/image.h"
#include "engine/render/texture_cache.h"
#include "game/app/app_test.h"

namespace {

// Each container gets its own width, so the loaded frame's texture tells which file was used.
struct Container {
  // The suffix also decides which writer writeTexture() uses.
  const char* suffix;
  int width;
};
// The widths must differ from each other and from 0, which loadedWidth() uses for a frame that was
// not found. They are multiples of 4 because pkmBytes() counts in blocks of 4 x 4 pixels.
constexpr Container kPng{".png", 4}, kPvr{".pvr", 8}, kCcz{".pvr.ccz", 12}, kPkm{".pkm", 16};
constexpr int kHeight = 4;

// The high byte goes first: 0x0102 becomes 01 02. The cast keeps just the low eight bits of what
// is left after the shift.
void putBig16(std::string& out, unsigned v) {
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v & 0xff);
}
// Writing the upper half first keeps the whole number in big-endian order: 0x01020304 becomes 01
// 02 03 04.
void putBig32(std::string& out, uint32_t v) {
  putBig16(out, v >> 16);
  putBig16(out, v & 0xffff);
}
// The low byte goes first, so 0x01020304 becomes 04 03 02 01. PVR headers use this order, the CCZ
// and PKM ones the other.
void putLittle32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// Builds a complete uncompressed file, a header of 52 bytes followed by the pixels. Height stands
// before width in this header, so swapping the two would give the texture another width and break
// the comparison by width.
std::string pvrBytes(int width, int height) {
  std::string out;
  putLittle32(out, 0x03525650);
  putLittle32(out, 0);                            // flags
  out += std::string("rgba\x08\x08\x08\x08", 8);  // RGBA8888
  for (uint32_t v : {0u, 0u, uint32_t(height), uint32_t(width), 1u, 1u, 1u, 1u, 0u})
    putLittle32(out, v);
  // Four bytes per pixel: 8 x 4 pixels take 128 bytes.
  out += std::string(size_t(width) * height * 4, '\x7f');
  return out;
}

std::string cczBytes(const std::string& inner) {
  // compressBound() gives room for the worst case. compress() then replaces packedSize with the
  // length really used, and the resize cuts off the unused rest.
  uLongf packedSize = compressBound(inner.size());
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
           reinterpret_cast<const Bytef*>(inner.data()), inner.size());
  packed.resize(packedSize);
  std::string out = "CCZ!";
  putBig16(out, 0);  // zlib
  putBig16(out, 2);
  putBig32(out, 0);
  // This is the length before packing, which a reader needs to know how much room the unpacked
  // data takes.
  putBig32(out, static_cast<uint32_t>(inner.size()));
  return out + packed;
}

// The size is written twice because the format keeps the size rounded up to whole blocks apart
// from the real one; with multiples of 4 they are equal. A block takes 8 bytes, so 16 x 4 pixels
// need 4 * 1 * 8 = 32.
std::string pkmBytes(int width, int height) {
  std::string out = "PKM 10";
  putBig16(out, 0);  // ETC1 RGB
  for (int v : {width, height, width, height})
    putBig16(out, v);
  return out + std::string(size_t(width / 4) * (height / 4) * 8, '\0');
}

class TextureLoaderTest : public app_test::AppTest {
 protected:
  // Both caches are shared by the whole process and outlive a test. Several tests use the same
  // paths and frame names, such as bobo/sheet and bobo.png, so leftovers could make a check pass
  // or fail wrongly.
  void SetUp() override {
    AppTest::SetUp();
    cache.removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
  }
  // The caches are emptied before the base fixture is taken down, the reverse of the order in
  // SetUp().
  void TearDown() override {
    cache.removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    AppTest::TearDown();
  }

  // Only whether the two are equal matters to the loader: equal scales choose Full, different ones
  // Half. Most tests pass 0.5 and 1.0 and therefore list their atlases under Half.
  void useScales(float layout, float texture) {
    Parameters* parameters = Parameters::getInstance();
    parameters->layoutScale = layout;
    parameters->textureScale = texture;
  }

  // An atlas at src: a frame list naming `frames` (4 x 4 each at the origin) and the textures.
  void writeAtlas(const std::string& src, const std::vector<std::string>& frames,
                  const std::vector<Container>& textures) {
    std::string plist = "<plist><dict><key>frames</key><dict>";
    for (const std::string& name : frames)
      plist += "<key>" + name + "</key><dict><key>frame</key><string>{{0,0},{4,4}}</string></dict>";
    // The metadata stays empty, so the frame list does not name a texture and the loader has to
    // find one by the path of the atlas.
    plist += "</dict><key>metadata</key><dict></dict></dict></plist>";
    dir.write(src + ".plist", plist);
    for (const Container& texture : textures)
      writeTexture(src, texture);
  }
  // This returns void because the ASSERT macros need it. A failed one leaves this function but not
  // the test that called it.
  void writeTexture(const std::string& src, const Container& texture) {
    // The copy into a std::string makes the comparisons below look at the text instead of at
    // pointers.
    const std::string suffix = texture.suffix;
    if (suffix == ".png") {
      engine::Image image;
      ASSERT_TRUE(
          image.initWithRawData(std::vector<uint8_t>(size_t(texture.width) * kHeight * 4, 200),
                                texture.width, kHeight, engine::PixelFormat::RGBA8888, false));
      dir.write(src + ".png", "");  // makes the folders
      // This replaces the empty file just written with the real image.
      ASSERT_TRUE(image.saveToFile(dir.file(src + ".png")));
    } else if (suffix == ".pvr") {
      dir.write(src + suffix, pvrBytes(texture.width, kHeight));
    } else if (suffix == ".pvr.ccz") {
      // The packed file wraps the same PVR bytes, so it differs from a plain one in the container
      // and in the width.
      dir.write(src + suffix, cczBytes(pvrBytes(texture.width, kHeight)));
    } else {
      dir.write(src + suffix, pkmBytes(texture.width, kHeight));
    }
  }

  // The width of the texture a frame was loaded with; 0 when the frame is not in the cache.
  int loadedWidth(const std::string& frame) const {
    // The width is taken from the whole texture. The frame itself is 4 x 4 in all atlases and
    // would not tell the containers apart.
    engine::SpriteFrame* found = cache.getSpriteFrameByName(frame);
    return found ? found->getTexture()->getPixelsWide() : 0;
  }
  bool has(const std::string& frame) const { return cache.getSpriteFrameByName(frame); }

  engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
};

// All cases share one group, so a single call loads them. Each has its own folder and frame name,
// which keeps one case from replacing the frame of another.
TEST_F(TextureLoaderTest, TheFirstExistingOfPngPvrCczPkmIsTheTexture) {
  struct Case {
    std::vector<Container> present;
    int expectedWidth;  // 0: the atlas is skipped
  };
  // The order inside the braces is only the order of writing. The row with all four writes the PNG
  // last and still expects it to be chosen. In the empty row the frame list exists without any
  // texture.
  const std::vector<Case> cases = {
      {{kPng}, kPng.width},
      {{kPvr}, kPvr.width},
      {{kCcz}, kCcz.width},
      {{kPkm}, kPkm.width},
      {{kPng, kPvr}, kPng.width},
      {{kPvr, kPkm}, kPvr.width},
      {{kCcz, kPkm}, kCcz.width},
      {{kPkm, kCcz, kPvr, kPng}, kPng.width},
      {{}, 0},
  };
  std::string list = "<Textures><Group><Half>";
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string src = "case" + std::to_string(i) + "/sheet";
    writeAtlas(src, {"frame" + std::to_string(i) + ".png"}, cases[i].present);
    list += "<atlass src=\"" + src + "\"/>";
  }
  dir.write("Textures.xml", list + "</Half></Group></Textures>");
  // The list above has a Half variant alone, so the scales have to differ.
  useScales(0.5f, 1.0f);

  testing::internal::CaptureStderr();
  TextureLoader::parseAndLoad("Group");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // a skipped atlas says nothing
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(loadedWidth("frame" + std::to_string(i) + ".png"), cases[i].expectedWidth)
        << "case " << i;
}

// The third row has the texture scale below the layout scale and still expects Half, so the choice
// rests on equality and not on which scale is larger.
TEST_F(TextureLoaderTest, EqualScalesLoadFullAndDifferentScalesLoadHalf) {
  writeAtlas("full/sheet", {"full.png"}, {kPng});
  writeAtlas("half/sheet", {"half.png"}, {kPkm});
  dir.write("Textures.xml",
            "<Textures><Bobo><Full><atlass src=\"full/sheet\"/></Full>"
            "<Half><atlass src=\"half/sheet\"/></Half></Bobo></Textures>");
  struct Case {
    const char* what;
    float layout, texture;
    bool full;
  };
  for (const Case& c :
       {Case{"equal", 1.0f, 1.0f, true}, Case{"texture twice layout", 0.5f, 1.0f, false},
        Case{"texture below layout", 1.0f, 0.5f, false}}) {
    SCOPED_TRACE(c.what);
    // Loaded frames stay in the cache, so without this the frame from the row before would still
    // be found.
    cache.removeSpriteFrames();
    useScales(c.layout, c.texture);
    TextureLoader::parseAndLoad("Bobo");
    EXPECT_EQ(has("full.png"), c.full);
    EXPECT_EQ(has("half.png"), !c.full);
  }
  // The launch's metrics always differ by a factor of two: Half.
  cache.removeSpriteFrames();
  // For 2340 x 1080 the layout scale is 1080 / 1536 = 0.703125 and the texture scale 1.40625, so
  // the real metrics lead to Half.
  Parameters::getInstance()->setScreenMetrics(computeScreenMetrics({2340, 1080}, {2340, 1080}));
  TextureLoader::parseAndLoad("Bobo");
  EXPECT_EQ(loadedWidth("half.png"), kPkm.width);
  EXPECT_FALSE(has("full.png"));
}

TEST_F(TextureLoaderTest, GroupNamesMatchExactly) {
  writeAtlas("bobo/sheet", {"bobo.png"}, {kPng});
  dir.write("Textures.xml",
            "<Textures><Bobo><Half><atlass src=\"bobo/sheet\"/></Half></Bobo></Textures>");
  useScales(0.5f, 1.0f);
  // The names tried differ from the real one by case, by a missing letter, by a trailing blank or
  // by being empty.
  for (const char* other : {"bobo", "BOBO", "Bob", "Bobo ", ""}) {
    TextureLoader::parseAndLoad(other);
    EXPECT_FALSE(has("bobo.png")) << '"' << other << '"';
  }
  // The exact name comes last, since its frame would stay in the cache. It also proves that the
  // list and the atlas work, without which the checks above would pass for the wrong reason.
  TextureLoader::parseAndLoad("Bobo");
  EXPECT_TRUE(has("bobo.png"));
}

// The PNG atlas is 4 wide and the PVR one 8, so a shared.png of width 8 must come from the second.
// The second atlas replaces just the name it shares; only_first.png keeps its first texture.
TEST_F(TextureLoaderTest, AtlasesLoadInDocumentOrderSoALaterFrameOfTheSameNameWins) {
  writeAtlas("first/sheet", {"shared.png", "only_first.png"}, {kPng});
  writeAtlas("second/sheet", {"shared.png"}, {kPvr});
  dir.write("Textures.xml",
            "<Textures><Bobo><Half><atlass src=\"first/sheet\"/><atlass src=\"second/sheet\"/>"
            "</Half></Bobo></Textures>");
  useScales(0.5f, 1.0f);
  TextureLoader::parseAndLoad("Bobo");
  EXPECT_EQ(loadedWidth("shared.png"), kPvr.width);
  EXPECT_EQ(loadedWidth("only_first.png"), kPng.width);
}

TEST_F(TextureLoaderTest, RemoveTakesTheGroupsFramesInTheVariantTheScalesChoose) {
  writeAtlas("bobo/full", {"bobo_full.png"}, {kPng});
  writeAtlas("bobo/half", {"bobo_half.png"}, {kPng});
  writeAtlas("kiki/half", {"kiki.png"}, {kPng});
  writeAtlas("never/half", {"never.png"}, {kPng});
  dir.write("Textures.xml",
            "<Textures>"
            "<Bobo><Full><atlass src=\"bobo/full\"/></Full><Half><atlass "
            "src=\"bobo/half\"/></Half></Bobo>"
            "<Kiki><Half><atlass src=\"kiki/half\"/></Half></Kiki>"
            "<Never><Half><atlass src=\"never/half\"/></Half></Never>"
            "</Textures>");
  useScales(0.5f, 1.0f);
  TextureLoader::parseAndLoad("Bobo");
  TextureLoader::parseAndLoad("Kiki");
  // These are assertions because the checks on removal would mean nothing if the frames had not
  // been loaded.
  ASSERT_TRUE(has("bobo_half.png"));
  ASSERT_TRUE(has("kiki.png"));

  // Groups never loaded, unknown or misspelt: nothing happens, nothing is said.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The three names fail in different ways: Never is listed but was not loaded, Nobody is not in
  // the list, and kiki differs from a loaded group by case.
  TextureLoader::remove("Never");
  TextureLoader::remove("Nobody");
  TextureLoader::remove("kiki");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(has("bobo_half.png"));
  EXPECT_TRUE(has("kiki.png"));

  TextureLoader::remove("Bobo");
  EXPECT_FALSE(has("bobo_half.png"));
  EXPECT_TRUE(has("kiki.png"));  // another character's atlases stay

  // With the scales changed in between, removal looks at the other variant.
  TextureLoader::parseAndLoad("Kiki");
  // Equal scales make remove() look for Full, which Kiki does not have, so its Half frame stays.
  // Whoever changes the scales has to remove the groups loaded under the old ones first.
  useScales(1.0f, 1.0f);
  TextureLoader::remove("Kiki");
  EXPECT_TRUE(has("kiki.png"));
}

// A list that is missing or not XML is said once per call, naming the file; a well-formed list
// without the group or its variant is quiet (callers ask for groups that may not be there).
TEST_F(TextureLoaderTest, ABrokenOrMissingListLoadsAndRemovesNothing) {
  // The atlas is complete in all rows, so it is the list alone that keeps its frame from loading.
  writeAtlas("bobo/sheet", {"bobo.png"}, {kPng});
  useScales(0.5f, 1.0f);
  struct Case {
    const char* what;
    std::string text;
    bool said;
  };
  // The row without a list has to come first, because the file is overwritten from row to row but
  // never deleted. In the second row the Bobo group is complete before the missing end tag, and
  // still nothing may load: a damaged list is not used in part, unlike a damaged string table.
  const std::vector<Case> lists = {
      {"no list", "", true},
      {"not XML", "<Textures><Bobo><Half><atlass src=\"bobo/sheet\"/></Half></Bobo>", true},
      {"another root", "<Atlases><Bobo><Half><atlass src=\"bobo/sheet\"/></Half></Bobo></Atlases>",
       false},
      {"no variant", "<Textures><Bobo><HD><atlass src=\"bobo/sheet\"/></HD></Bobo></Textures>",
       false},
      {"misspelt atlas element",
       "<Textures><Bobo><Half><atlas src=\"bobo/sheet\"/></Half></Bobo></Textures>", false},
  };
  for (const Case& c : lists) {
    SCOPED_TRACE(c.what);
    if (!c.text.empty()) dir.write("Textures.xml", c.text);
    // Loading and removing read the list separately, so each is captured by itself and must give
    // its own single line.
    for (const auto& call : std::vector<std::function<void()>>{
             [] { TextureLoader::parseAndLoad("Bobo"); }, [] { TextureLoader::remove("Bobo"); }}) {
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      call();
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
      const std::string out = testing::internal::GetCapturedStdout();
      // Counting line breaks shows how many messages were printed. Well-formed lists must give
      // none, even when nothing in them matches.
      EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), c.said ? 1 : 0) << out;
      if (c.said) {
        EXPECT_NE(out.find("Textures.xml"), std::string::npos) << out;
      }
    }
    EXPECT_FALSE(has("bobo.png"));
  }
}

TEST_F(TextureLoaderTest, AnAtlasWithoutSrcIsTheEmptyPath) {
  writeAtlas("", {"unnamed.png"}, {kPng});  // ".plist" and ".png" at the top of the search path
  dir.write("Textures.xml", "<Textures><Bobo><Half><atlass/></Half></Bobo></Textures>");
  useScales(0.5f, 1.0f);
  // The missing attribute counts as "", to which the suffixes are added as usual, so the atlas is
  // made of ".plist" and ".png".
  TextureLoader::parseAndLoad("Bobo");
  EXPECT_EQ(loadedWidth("unnamed.png"), kPng.width);
}

TEST_F(TextureLoaderTest, TheCarouselListLoadsTheSdAtlasesOfEverySet) {
  writeAtlas("Carousel/one_sd", {"one_sd.png"}, {kPng});
  writeAtlas("Carousel/one_hd", {"one_hd.png"}, {kPng});
  writeAtlas("Carousel/two_sd", {"two_sd.png"}, {kPkm});
  dir.write("Carousel/Textures.xml",
            "<Textures>"
            "<SetOne><HD><atlass src=\"Carousel/one_hd\"/></HD><SD><atlass "
            "src=\"Carousel/one_sd\"/></SD></SetOne>"
            "<anything><SD><atlass src=\"Carousel/two_sd\"/></SD></anything>"
            "</Textures>");
  // The variant is passed by name, so the scales play no part and are not set here. The group
  // names do not matter either: a group called "anything" loads like SetOne, while its HD atlas is
  // left out.
  TextureLoader::loadEveryGroup("Carousel/Textures.xml", "SD");
  EXPECT_TRUE(has("one_sd.png"));
  EXPECT_EQ(loadedWidth("two_sd.png"), kPkm.width);
  EXPECT_FALSE(has("one_hd.png"));
}

TEST_F(TextureLoaderTest, ACarouselListWithOnlyHdLoadsNothing) {
  writeAtlas("Carousel/one_hd", {"one_hd.png"}, {kPng});
  writeAtlas("Carousel/two_hd", {"two_hd.png"}, {kPng});
  dir.write("Carousel/Textures.xml",
            "<Textures><SetOne><HD><atlass src=\"Carousel/one_hd\"/></HD></SetOne>"
            "<SetTwo><HD><atlass src=\"Carousel/two_hd\"/></HD></SetTwo></Textures>");
  // A set without the requested variant is passed over; the HD atlas does not stand in for it.
  TextureLoader::loadEveryGroup("Carousel/Textures.xml", "SD");
  // The count covers the whole cache, which works because SetUp() has emptied it.
  EXPECT_EQ(cache.getSpriteFrameCount(), 0u);
}

TEST_F(TextureLoaderTest, ASheetNamedOutrightNeedsBothFiles) {
  writeAtlas("Shared/sheet", {"sheet.png"}, {kPng});
  // With no textures given, only the frame list is written.
  writeAtlas("Shared/bare", {"bare.png"}, {});
  testing::internal::CaptureStderr();
  EXPECT_TRUE(TextureLoader::loadSheet("Shared/sheet.plist", "Shared/sheet.png"));
  // The second call lacks the texture and the third the frame list. Both report this through the
  // return value alone, with nothing on stderr.
  EXPECT_FALSE(TextureLoader::loadSheet("Shared/bare.plist", "Shared/bare.png"));
  EXPECT_FALSE(TextureLoader::loadSheet("Shared/none.plist", "Shared/sheet.png"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(has("sheet.png"));
  // A sheet that fails to load must not leave its frame names in the cache.
  EXPECT_FALSE(has("bare.png"));
}

}  // namespace
