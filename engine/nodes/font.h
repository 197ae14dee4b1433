// A TrueType/OpenType font at one size: FreeType rasterises the glyphs into the font's atlas,
// HarfBuzz shapes UTF-8 runs (Latin, Cyrillic, CJK, Hangul: whatever the file covers).
// Fonts are shared: load() keeps one per (file, size) until purgeCache().
// Sizes are in points, and a point is a pixel (the game uses no design resolution).
// Left out: fallback fonts (each language names its own font file), kerning beyond what
// HarfBuzz's shaping gives, right-to-left scripts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/nodes/font_atlas.h"

namespace engine {

class Font : public Ref {
 public:
  // A glyph as rasterised in the atlas; the bitmap's top-left corner lies at
  // (pen.x + bearingX, baseline + bearingY).
  struct Glyph {
    FontAtlas::Slot slot;
    int width = 0;
    int height = 0;
    int bearingX = 0;
    int bearingY = 0;
  };
  // One shaped glyph of a run; `cluster` is the byte offset of its text in the run.
  struct Placed {
    const Glyph* glyph = nullptr;
    uint32_t cluster = 0;
    float offsetX = 0;
    float offsetY = 0;
    float advance = 0;
  };

  // The file is resolved through FileUtils' search paths (absolute paths as they are). Null,
  // with one diagnostic line, when the file is missing or not a font; later loads of that file
  // (at any size) return null without a line until purgeCache().
  static Font* load(const std::string& file, float size);
  // Drops the shared fonts (their atlases and textures go with the last label using them) and
  // forgets the files that failed, so they are tried again.
  static void purgeCache();

  ~Font() override;

  const std::string& getFile() const { return file; }
  float getSize() const { return size; }
  float getAscender() const { return ascender; }
  // Negative: how far glyphs reach below the baseline.
  float getDescender() const { return descender; }
  float getLineHeight() const { return lineHeight; }

  // How many characters of the text the font has no glyph for (0: it can show all of it).
  // Line breaks and other control characters are not counted.
  size_t countMissing(std::string_view utf8) const;

  // Shapes one line of text (no line breaks inside).
  std::vector<Placed> shape(std::string_view utf8);
  FontAtlas& getAtlas() { return atlas; }

 private:
  struct Faces;
  Font() = default;
  bool open(const std::string& path);
  const Glyph& glyphFor(uint32_t index);

  std::string file;
  float size = 0;
  float ascender = 0;
  float descender = 0;
  float lineHeight = 0;
  std::unique_ptr<Faces> faces;
  FontAtlas atlas;
};

}  // namespace engine
