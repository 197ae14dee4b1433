// The glyph atlas of one font: 8-bit coverage pages filled shelf by shelf as glyphs are first
// needed, each page mirrored into a texture when it is drawn. New glyphs only append, so a
// page's texture is re-uploaded only after it changed.
//
// A page is kPageSize wide and starts kFirstPageHeight high; it grows downwards (doubling, up to
// kPageSize) when a new shelf does not fit, so a font that shows a few words keeps a strip
// rather than a whole megabyte, on the CPU and again in the GL. Growing keeps every glyph where
// it was but changes the page's height, and with it the texture coordinates: getVersion() says
// when labels must compute theirs again.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "engine/render/texture2d.h"

namespace engine {

class FontAtlas {
 public:
  static constexpr int kPageSize = 1024;
  static constexpr int kFirstPageHeight = 64;

  struct Slot {
    int page = -1;
    int x = 0;
    int y = 0;
  };

  // Room for a w × h bitmap (1 pixel of padding around it so filtering never bleeds).
  Slot allocate(int w, int h);
  // Copies a coverage bitmap (rows of `pitch` bytes) into the slot.
  void store(const Slot& slot, int w, int h, const uint8_t* pixels, int pitch);

  int getPageCount() const { return static_cast<int>(pages.size()); }
  int getPageHeight(int page) const { return pages[page].height; }
  // Rows of kPageSize bytes, top first, getPageHeight rows.
  const std::vector<uint8_t>& getPagePixels(int page) const { return pages[page].pixels; }
  // Changes whenever a page is added or grows.
  unsigned getVersion() const { return version; }
  // The page as a texture (white, alpha = coverage), uploaded again when glyphs were added.
  Texture2D* getTexture(int page);

 private:
  struct Page {
    int height = kFirstPageHeight;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kPageSize * kFirstPageHeight, 0);
    int shelfY = 0;
    int shelfHeight = 0;
    int cursorX = 0;
    // Rows changed since the last upload: [dirtyTop, dirtyBottom).
    int dirtyTop = 0;
    int dirtyBottom = 0;
    RefPtr<Texture2D> texture;
    // A texture from an older GL context has lost its pixels: upload the page again.
    unsigned generation = 0;
  };
  // Makes the page at least `rows` high; false when that is more than a page holds.
  bool reserveRows(Page& page, int rows);

  std::vector<Page> pages;
  unsigned version = 0;
};

}  // namespace engine
