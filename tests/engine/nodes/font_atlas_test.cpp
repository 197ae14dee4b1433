// The glyph atlas: pages start as a strip and grow downwards as shelves fill, keeping every
// glyph where it was; a full page opens the next; the page's texture follows its height.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/autorelease_pool.h"
#include "engine/nodes/font_atlas.h"

namespace {

using engine::FontAtlas;

constexpr int kPage = FontAtlas::kPageSize;

// A w x h bitmap whose every byte is `value`.
std::vector<uint8_t> filled(int w, int h, uint8_t value) {
  return std::vector<uint8_t>(size_t(w) * size_t(h), value);
}

uint8_t pixelAt(const FontAtlas& atlas, int page, int x, int y) {
  return atlas.getPagePixels(page)[size_t(y) * kPage + size_t(x)];
}

TEST(FontAtlasTest, APageGrowsByDoublingAsShelvesFillAndKeepsItsGlyphs) {
  FontAtlas atlas;
  // Glyphs of 100 x 30 (102 x 32 with padding): ten to a shelf.
  std::vector<FontAtlas::Slot> slots;
  struct Expect {
    int glyphs;  // after this many glyphs
    int height;  // the page is this high
  };
  const Expect steps[] = {{1, 64},   {20, 64},  {21, 128},  {40, 128},   {41, 256},
                          {80, 256}, {81, 512}, {160, 512}, {161, 1024}, {320, 1024}};
  unsigned version = atlas.getVersion();
  int lastHeight = 0;
  for (const Expect& step : steps) {
    while (int(slots.size()) < step.glyphs) {
      const FontAtlas::Slot slot = atlas.allocate(100, 30);
      ASSERT_EQ(slot.page, 0);
      const std::vector<uint8_t> bitmap = filled(100, 30, uint8_t(1 + slots.size() % 250));
      atlas.store(slot, 100, 30, bitmap.data(), 100);
      slots.push_back(slot);
    }
    SCOPED_TRACE(step.glyphs);
    EXPECT_EQ(atlas.getPageHeight(0), step.height);
    EXPECT_EQ(atlas.getPagePixels(0).size(), size_t(kPage) * size_t(step.height));
    if (step.height != lastHeight) {
      EXPECT_NE(atlas.getVersion(), version) << "grew unseen";
    }
    version = atlas.getVersion();
    lastHeight = step.height;
  }
  // Growing moved nothing: every glyph's first and last pixel are still its own.
  for (size_t i = 0; i < slots.size(); ++i) {
    const uint8_t value = uint8_t(1 + i % 250);
    EXPECT_EQ(pixelAt(atlas, 0, slots[i].x, slots[i].y), value) << "glyph " << i;
    EXPECT_EQ(pixelAt(atlas, 0, slots[i].x + 99, slots[i].y + 29), value) << "glyph " << i;
  }
  // The page is full now (32 shelves of 32 rows): the next glyph opens a second page.
  const FontAtlas::Slot next = atlas.allocate(100, 30);
  EXPECT_EQ(next.page, 1);
  EXPECT_EQ(atlas.getPageCount(), 2);
  EXPECT_EQ(atlas.getPageHeight(1), FontAtlas::kFirstPageHeight);
  EXPECT_NE(atlas.getVersion(), version);
}

TEST(FontAtlasTest, SizesAtTheEdges) {
  struct Case {
    const char* what;
    int w, h;
    int page;    // -1: not placed
    int height;  // of page 0 afterwards (0: no page)
  };
  const Case cases[] = {
      {"a glyph taller than the first strip grows it at once", 20, 100, 0, 128},
      {"a glyph as large as a page less its padding fits", kPage - 2, kPage - 2, 0, kPage},
      {"one pixel more does not", kPage - 1, 10, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FontAtlas atlas;
    EXPECT_EQ(atlas.allocate(c.w, c.h).page, c.page);
    EXPECT_EQ(atlas.getPageCount(), c.height ? 1 : 0);
    if (c.height) {
      EXPECT_EQ(atlas.getPageHeight(0), c.height);
    }
  }
}

TEST(FontAtlasTest, ThePagesTextureIsMadeAgainAtItsNewHeight) {
  FontAtlas atlas;
  const FontAtlas::Slot first = atlas.allocate(10, 10);
  const std::vector<uint8_t> bitmap = filled(10, 10, 200);
  atlas.store(first, 10, 10, bitmap.data(), 10);
  engine::Texture2D* small = atlas.getTexture(0);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->getPixelsWide(), kPage);
  EXPECT_EQ(small->getPixelsHigh(), FontAtlas::kFirstPageHeight);
  EXPECT_EQ(atlas.getTexture(0), small) << "unchanged: the same texture";
  atlas.allocate(10, 200);  // a new shelf below: the page grows to 256
  engine::Texture2D* grown = atlas.getTexture(0);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown->getPixelsHigh(), 256);
  engine::AutoreleasePool::getInstance().clear();
}

}  // namespace
