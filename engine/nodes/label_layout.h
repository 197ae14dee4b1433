// Lays out a label's text with one font: "\n" breaks, wrapping at a width (where the Unicode
// line-breaking rules allow, as engine/text/line_breaks.h tailors them; a word wider than the
// line is cut where it overflows), line spacing, and horizontal and vertical alignment inside
// the text box.
// The result is the text box (the label's content size) and every glyph's place in it, in
// points with the origin at the box's bottom left.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/nodes/font.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct LabelLayoutOptions {
  TextHAlignment hAlignment = TextHAlignment::LEFT;
  TextVAlignment vAlignment = TextVAlignment::TOP;
  // 0 in either direction: the box fits the text that way (no wrapping without a width).
  Size dimensions;
  // Added between lines (negative pulls them together).
  float lineSpacing = 0;
};

struct LabelLayout {
  struct Quad {
    const Font::Glyph* glyph = nullptr;
    // Bottom-left corner of the glyph's bitmap in the box.
    Vec2 origin{0, 0};
  };
  std::vector<Quad> quads;
  // Each line's text after breaking, without the spaces it was broken at.
  std::vector<std::string> lines;
  std::vector<float> lineWidths;
  // Where each line's pen starts (its alignment offset in the box).
  std::vector<float> lineStarts;
  // Baseline height of each line in the box.
  std::vector<float> baselines;
  Size size;
  // Where the text's ink is: the union of the glyphs' bitmaps in the box, of all of them and of
  // each line's (an empty rectangle for a line without one). It differs from the box by the
  // glyphs' side bearings and by how much of its line height a font's glyphs fill.
  Rect ink;
  std::vector<Rect> lineInks;
};

LabelLayout layoutLabelText(Font& font, std::string_view text, const LabelLayoutOptions& options);

}  // namespace engine
