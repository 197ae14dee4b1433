#include "engine/nodes/label_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes/text_field_utf8.h"

namespace engine {

namespace {

bool isSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0x3000;
}

// Scripts written without spaces between words may break between any two characters.
bool isCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x20000 && c <= 0x2FFFF);
}

struct Line {
  size_t first = 0;  // glyph range [first, last)
  size_t last = 0;
  float width = 0;
};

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

// Splits one paragraph's glyphs into lines no wider than maxWidth (0: no limit).
std::vector<Line> breakLines(const std::vector<Font::Placed>& glyphs,
                             const std::vector<char32_t>& chars, float maxWidth) {
  std::vector<Line> lines;
  size_t start = 0;
  const size_t n = glyphs.size();
  while (start < n || lines.empty()) {
    size_t breakAt = 0;  // 0: no opportunity yet on this line
    float pen = 0;
    size_t i = start;
    for (; i < n; ++i) {
      const bool overflows = maxWidth > 0 && pen + glyphs[i].advance > maxWidth + 0.01f;
      if (overflows && !isSpace(chars[i]) && i > start) break;
      pen += glyphs[i].advance;
      if (isSpace(chars[i])) breakAt = i + 1;
      const bool nextIsCjk = i + 1 < n && isCjk(chars[i + 1]);
      if ((isCjk(chars[i]) || nextIsCjk) && i + 1 < n && !isSpace(chars[i + 1])) breakAt = i + 1;
    }
    size_t end = i;
    if (i < n && breakAt > start) end = breakAt;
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
    layout.size = options.dimensions;
    return layout;
  }
  struct LaidLine {
    std::vector<Font::Placed> glyphs;
    float width = 0;
  };
  std::vector<LaidLine> laid;
  size_t paragraphStart = 0;
  while (paragraphStart <= text.size()) {
    size_t newline = text.find('\n', paragraphStart);
    if (newline == std::string_view::npos) newline = text.size();
    const std::string_view paragraph = text.substr(paragraphStart, newline - paragraphStart);
    const std::vector<Font::Placed> glyphs = font.shape(paragraph);
    std::vector<char32_t> chars;
    chars.reserve(glyphs.size());
    for (const Font::Placed& g : glyphs)
      chars.push_back(charAt(paragraph, g.cluster));
    for (const Line& line : breakLines(glyphs, chars, options.dimensions.width)) {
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
  const float textHeight =
      font.getAscender() - font.getDescender() + pitch * static_cast<float>(laid.size() - 1);
  float widest = 0;
  for (const LaidLine& line : laid)
    widest = std::max(widest, line.width);
  layout.size.width = options.dimensions.width > 0 ? options.dimensions.width : widest;
  layout.size.height = options.dimensions.height > 0 ? options.dimensions.height : textHeight;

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
    for (const Font::Placed& g : line.glyphs) {
      if (g.glyph->width > 0 && g.glyph->height > 0) {
        const float gx = std::round(pen + g.offsetX) + static_cast<float>(g.glyph->bearingX);
        const float gy = baseline + std::round(g.offsetY) +
                         static_cast<float>(g.glyph->bearingY - g.glyph->height);
        layout.quads.push_back({g.glyph, {gx, gy}});
      }
      pen += g.advance;
    }
  }
  return layout;
}

}  // namespace engine
