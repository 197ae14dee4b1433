/*
 * Text becomes a layout in two passes. The first splits the text at newlines, shapes each
 * paragraph and cuts its glyphs into lines; the second runs once the line count and the widest
 * line are known, sizes the box and places the glyphs. A glyph's cluster is its byte offset in the
 * paragraph, which ties glyphs to characters and to the breaks found in the text. The per-line
 * vectors of the result are filled in the same order, so one index reads them all.
 */
#include "engine/nodes/label_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes/text_field_utf8.h"
#include "engine/text/line_breaks.h"

namespace engine {

namespace {

bool isSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0x3000;
}

Rect unite(const Rect& a, const Rect& b) {
  const float minX = std::min(a.getMinX(), b.getMinX());
  const float minY = std::min(a.getMinY(), b.getMinY());
  return Rect(minX, minY, std::max(a.getMaxX(), b.getMaxX()) - minX,
              std::max(a.getMaxY(), b.getMaxY()) - minY);
}

// The range keeps the spaces at the line's end, while the width leaves them out.
struct Line {
  size_t first = 0;  // glyph range [first, last)
  size_t last = 0;
  float width = 0;
};

// A cluster at or past the end of the text reads as a space, so its glyph counts as blank when
// lines are broken and measured.
char32_t charAt(std::string_view text, uint32_t cluster) {
  size_t pos = cluster;
  return pos < text.size() ? utf8::decode(text, pos) : U' ';
}

// Width of glyphs [first, last) without the trailing spaces.
float lineWidth(const std::vector<Font::Placed>& glyphs, const std::vector<char32_t>& chars,
                size_t first, size_t last) {
  while (last > first && isSpace(chars[last - 1]))
    --last;
  float w = 0;
  for (size_t i = first; i < last; ++i)
    w += glyphs[i].advance;
  return w;
}

// Splits one paragraph's glyphs into lines no wider than maxWidth (0: no limit). Each line
// ends at the last place that fits: a preferred break, else a fallback one, else (a word
// wider than the line) the last glyph boundary that is not inside a cluster. Spaces may hang
// past the width.
std::vector<Line> breakLines(std::string_view paragraph, const std::vector<Font::Placed>& glyphs,
                             const std::vector<char32_t>& chars, float maxWidth) {
  const size_t n = glyphs.size();
  std::vector<text::LineBreak> before(n, text::LineBreak::NONE);
  // Glyphs that share a cluster belong together: clusters 0, 1, 1, 3 give true, true, false, true,
  // so no break is noted between the middle two.
  std::vector<bool> clusterStart(n, true);
  if (maxWidth > 0) {
    const std::vector<text::LineBreak> places = text::findLineBreaks(paragraph);
    for (size_t i = 1; i < n; ++i) {
      clusterStart[i] = glyphs[i].cluster != glyphs[i - 1].cluster;
      if (clusterStart[i] && glyphs[i].cluster < places.size())
        before[i] = places[glyphs[i].cluster];
    }
  }
  std::vector<Line> lines;
  size_t start = 0;
  // An empty paragraph still yields one empty line, which is how a blank line between two newlines
  // keeps its height.
  while (start < n || lines.empty()) {
    // Zero can mean "none" because a candidate always lies after the line's first glyph. They are
    // noted before the overflow test, so the overflowing glyph can itself begin the next line.
    size_t preferred = 0, fallback = 0, anywhere = 0;  // 0: none yet on this line
    float pen = 0;
    size_t i = start;
    for (; i < n; ++i) {
      if (i > start && clusterStart[i]) {
        anywhere = i;
        if (before[i] == text::LineBreak::PREFERRED) preferred = i;
        if (before[i] == text::LineBreak::FALLBACK) fallback = i;
      }
      // The small tolerance absorbs rounding in the summed advances. With a width of 40 and
      // advances of 10, the fourth glyph ends at 40 and fits, the fifth would end at 50.
      const bool overflows = maxWidth > 0 && pen + glyphs[i].advance > maxWidth + 0.01f;
      // Requiring i > start puts at least one glyph on each line, so a glyph wider than the limit
      // cannot stall the loop.
      if (overflows && !isSpace(chars[i]) && i > start) break;
      pen += glyphs[i].advance;
    }
    size_t end = i;
    // When i reached n the rest fits and no break is needed. Otherwise, for "aa bb" at 10 a glyph
    // and a width of 40, glyph 4 overflows; with a preferred break before glyph 3 the line is [0,
    // 3) and its width 20.
    if (i < n) {
      if (preferred > start)
        end = preferred;
      else if (fallback > start)
        end = fallback;
      else if (anywhere > start)
        end = anywhere;
    }
    lines.push_back({start, end, lineWidth(glyphs, chars, start, end)});
    start = end;
    // Spaces that caused the break do not start the next line.
    while (start < n && isSpace(chars[start]))
      ++start;
    if (start >= n) break;
  }
  return lines;
}

}  // namespace

LabelLayout layoutLabelText(Font& font, std::string_view text, const LabelLayoutOptions& options) {
  LabelLayout layout;
  if (text.empty()) {
    // Empty text has no lines at all, unlike a blank paragraph inside a text, which counts as one.
    layout.size = options.dimensions;
    return layout;
  }
  // Holds its own copy of the glyphs, since the paragraph's vectors are gone by the time the lines
  // are placed.
  struct LaidLine {
    std::vector<Font::Placed> glyphs;
    float width = 0;
  };
  std::vector<LaidLine> laid;
  size_t paragraphStart = 0;
  // The <= lets a text that ends in a newline give a last, empty paragraph: "a\n" makes two lines.
  while (paragraphStart <= text.size()) {
    size_t newline = text.find('\n', paragraphStart);
    if (newline == std::string_view::npos) newline = text.size();
    const std::string_view paragraph = text.substr(paragraphStart, newline - paragraphStart);
    const std::vector<Font::Placed> glyphs = font.shape(paragraph);
    std::vector<char32_t> chars;
    chars.reserve(glyphs.size());
    for (const Font::Placed& g : glyphs)
      chars.push_back(charAt(paragraph, g.cluster));
    for (const Line& line : breakLines(paragraph, glyphs, chars, options.dimensions.width)) {
      LaidLine out;
      out.glyphs.assign(glyphs.begin() + line.first, glyphs.begin() + line.last);
      out.width = line.width;
      const size_t from =
          line.first < glyphs.size() ? glyphs[line.first].cluster : paragraph.size();
      const size_t to = line.last < glyphs.size() ? glyphs[line.last].cluster : paragraph.size();
      std::string_view lineText = paragraph.substr(from, to - from);
      while (!lineText.empty() && lineText.back() == ' ')
        lineText.remove_suffix(1);
      layout.lines.emplace_back(lineText);
      layout.lineWidths.push_back(out.width);
      laid.push_back(std::move(out));
    }
    paragraphStart = newline + 1;
  }

  const float pitch = font.getLineHeight() + options.lineSpacing;
  // Only the gaps between lines use the pitch: with ascender 16, descender -4, pitch 24 and three
  // lines the height is 20 + 48 = 68. There is at least one line here, so the unsigned size() - 1
  // cannot wrap.
  const float textHeight =
      font.getAscender() - font.getDescender() + pitch * static_cast<float>(laid.size() - 1);
  float widest = 0;
  for (const LaidLine& line : laid)
    widest = std::max(widest, line.width);
  layout.size.width = options.dimensions.width > 0 ? options.dimensions.width : widest;
  layout.size.height = options.dimensions.height > 0 ? options.dimensions.height : textHeight;

  // The y of the text block's upper edge, with y growing upwards. A box of 100 around a text of 68
  // gives 100 for top, 84 for centre and 68 for bottom.
  float top = layout.size.height;
  if (options.vAlignment == TextVAlignment::CENTER)
    top = (layout.size.height + textHeight) * 0.5f;
  else if (options.vAlignment == TextVAlignment::BOTTOM)
    top = textHeight;

  for (size_t li = 0; li < laid.size(); ++li) {
    const LaidLine& line = laid[li];
    float x = 0;
    if (options.hAlignment == TextHAlignment::CENTER)
      x = (layout.size.width - line.width) * 0.5f;
    else if (options.hAlignment == TextHAlignment::RIGHT)
      x = layout.size.width - line.width;
    // Whole-pixel baselines and pens keep glyph bitmaps sharp at scale 1.
    const float baseline = std::round(top - font.getAscender() - pitch * static_cast<float>(li));
    layout.baselines.push_back(baseline);
    layout.lineStarts.push_back(x);
    float pen = x;
    Rect lineInk;
    bool inkOfLine = false;
    for (const Font::Placed& g : line.glyphs) {
      // Glyphs without a bitmap, such as spaces, get no quad but still move the pen.
      if (g.glyph->width > 0 && g.glyph->height > 0) {
        // Only the drawn position is rounded, never the pen, so rounding errors do not add up
        // along the line.
        const float gx = std::round(pen + g.offsetX) + static_cast<float>(g.glyph->bearingX);
        const float gy = baseline + std::round(g.offsetY) +
                         static_cast<float>(g.glyph->bearingY - g.glyph->height);
        layout.quads.push_back({g.glyph, {gx, gy}});
        const Rect glyphInk(gx, gy, static_cast<float>(g.glyph->width),
                            static_cast<float>(g.glyph->height));
        lineInk = inkOfLine ? unite(lineInk, glyphInk) : glyphInk;
        // The quad was pushed just above, so a count of 1 marks the text's first one. Its
        // rectangle starts the union, since joining the default rectangle would stretch the ink
        // towards that.
        layout.ink = layout.quads.size() > 1 ? unite(layout.ink, glyphInk) : glyphInk;
        inkOfLine = true;
      }
      pen += g.advance;
    }
    layout.lineInks.push_back(lineInk);
  }
  return layout;
}

}  // namespace engine
