// The glyph atlas of one font: 8-bit coverage pages filled shelf by shelf as glyphs are first
// needed, each page mirrored into a texture when it is drawn. New glyphs only append, so a
// page's texture is re-uploaded only after it changed.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "engine/render/texture2d.h"

namespace engine {

class FontAtlas {
 public:
  static constexpr int kPageSize = 1024;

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
  const std::vector<uint8_t>& getPagePixels(int page) const { return pages[page].pixels; }
  // The page as a texture (white, alpha = coverage), uploaded again when glyphs were added.
  Texture2D* getTexture(int page);

 private:
  struct Page {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kPageSize * kPageSize, 0);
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
  std::vector<Page> pages;
};

}  // namespace engine
