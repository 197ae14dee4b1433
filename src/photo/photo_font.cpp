/*
 * Picks one font file per text by counting the characters each candidate lacks; the first with
 * none missing wins at once.
 */
#include "photo/photo_font.h"

#include <cstddef>

#include "app/fonts.h"
#include "engine/nodes/font.h"

std::vector<std::string> PhotoFont::candidates() {
  return {PHOTO_FONT, "AsiatFonts/KR.ttf", "AsiatFonts/CH.ttf", "AsiatFonts/JP.ttf"};
}

std::string PhotoFont::forText(const std::string& text, float size) {
  std::string best = PHOTO_FONT;
  // Starts at the largest size_t, so the first font that loads replaces the default; when none
  // loads, PHOTO_FONT is returned.
  size_t fewest = static_cast<size_t>(-1);
  for (const std::string& file : candidates()) {
    engine::Font* font = engine::Font::load(file, size);
    if (!font) continue;
    const size_t missing = font->countMissing(text);
    if (missing == 0) return file;
    if (missing < fewest) {
      fewest = missing;
      best = file;
    }
  }
  return best;
}
