/*
 * Packs glyph bitmaps into pages and mirrors the pages into textures. allocate() reserves a place
 * on the last page, growing it or adding a page when needed; store() copies pixels there and
 * widens the page's range of dirty rows; getTexture() uploads what changed. store() must be given
 * a slot with a valid page.
 */
#include "engine/nodes/font_atlas.h"

#include <algorithm>
#include <cstring>

#include "engine/render/gl_context_state.h"

namespace engine {

namespace {

constexpr int kPadding = 1;

}  // namespace

FontAtlas::Slot FontAtlas::allocate(int w, int h) {
  const int pw = w + 2 * kPadding;
  const int ph = h + 2 * kPadding;
  if (pw > kPageSize || ph > kPageSize) return {};  // a glyph larger than a page is not drawn
  auto fits = [&](Page& page) {
    if (page.cursorX + pw > kPageSize) {  // next shelf
      page.shelfY += page.shelfHeight;
      page.shelfHeight = 0;
      page.cursorX = 0;
    }
    return reserveRows(page, page.shelfY + ph);
  };
  if (pages.empty() || !fits(pages.back())) {
    pages.emplace_back();
    ++version;
    // A new page has room for the glyph, but this call is still needed to grow it past its first
    // 64 rows for a tall one.
    fits(pages.back());
  }
  Page& page = pages.back();
  // A 20 by 30 glyph takes 22 by 32 pixels: first on a page it sits at (1, 1), and its neighbour
  // starts at x 23.
  Slot slot{static_cast<int>(pages.size()) - 1, page.cursorX + kPadding, page.shelfY + kPadding};
  page.cursorX += pw;
  page.shelfHeight = std::max(page.shelfHeight, ph);
  return slot;
}

bool FontAtlas::reserveRows(Page& page, int rows) {
  if (rows <= page.height) return true;
  if (rows > kPageSize) return false;
  int height = page.height;
  // Needing 150 rows takes a page from 64 to 256.
  while (height < rows)
    height *= 2;
  height = std::min(height, kPageSize);
  // Rows are stored top first: the new ones go below, and every glyph keeps its place.
  page.pixels.resize(static_cast<size_t>(kPageSize) * height, 0);
  page.height = height;
  ++version;
  return true;
}

void FontAtlas::store(const Slot& slot, int w, int h, const uint8_t* pixels, int pitch) {
  Page& page = pages[slot.page];
  for (int row = 0; row < h; ++row)
    std::memcpy(&page.pixels[(slot.y + row) * kPageSize + slot.x], pixels + row * pitch, w);
  // Equal bounds mean no rows are waiting, so the range starts afresh instead of stretching up to
  // row 0.
  if (page.dirtyTop == page.dirtyBottom) {
    page.dirtyTop = slot.y;
    page.dirtyBottom = slot.y + h;
  } else {
    page.dirtyTop = std::min(page.dirtyTop, slot.y);
    page.dirtyBottom = std::max(page.dirtyBottom, slot.y + h);
  }
}

Texture2D* FontAtlas::getTexture(int page) {
  Page& p = pages[page];
  // Creating a texture uploads the whole page, dirty rows included; a page that grew needs a new
  // one because its height differs.
  if (!p.texture || p.generation != GLContextState::generation() ||
      p.texture->getPixelsHigh() != p.height) {
    p.texture = Texture2D::createWithData(p.pixels.data(), p.pixels.size(), PixelFormat::A8,
                                          kPageSize, p.height, false);
    p.generation = GLContextState::generation();
  } else if (p.dirtyBottom > p.dirtyTop) {
    p.texture->updateWithData(&p.pixels[static_cast<size_t>(p.dirtyTop) * kPageSize], 0, p.dirtyTop,
                              kPageSize, p.dirtyBottom - p.dirtyTop);
  }
  p.dirtyTop = p.dirtyBottom = 0;
  return p.texture.get();
}

}  // namespace engine
