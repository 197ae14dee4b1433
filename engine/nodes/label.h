// A text label from a TrueType file at a size: UTF-8 text with "\n" line breaks, optional
// dimensions (a width wraps the text; a height gives room for vertical alignment), horizontal
// and vertical alignment, line spacing and a text colour. The content size is the laid-out
// text box, so callers can measure the label and shrink it to fit.
//
// The font can be changed at run time (a language switch brings another font file). A font
// that cannot be loaded gives one diagnostic line; the label then draws nothing and has the
// size of its dimensions (zero without them).
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/font.h"
#include "engine/nodes/label_layout.h"
#include "engine/render/render_command.h"

namespace engine {

struct TTFConfig {
  std::string fontFilePath;
  float fontSize = 12;
};

class Label : public Node {
 public:
  static Label* create();
  static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                              const Size& dimensions = Size(),
                              TextHAlignment hAlignment = TextHAlignment::LEFT,
                              TextVAlignment vAlignment = TextVAlignment::TOP);
  static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                              TextHAlignment hAlignment = TextHAlignment::LEFT,
                              float maxLineWidth = 0);

  // False (and nothing drawn) when the font cannot be loaded; the config is kept either way.
  bool setTTFConfig(const TTFConfig& config);
  const TTFConfig& getTTFConfig() const { return ttfConfig; }
  bool isFontLoaded() const { return font != nullptr; }
  Font* getFont() const { return font.get(); }

  virtual void setString(const std::string& text);
  virtual const std::string& getString() const { return text; }

  void setHorizontalAlignment(TextHAlignment h);
  TextHAlignment getHorizontalAlignment() const { return options.hAlignment; }
  void setVerticalAlignment(TextVAlignment v);
  TextVAlignment getVerticalAlignment() const { return options.vAlignment; }
  void setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }
  void setAlignment(TextHAlignment h, TextVAlignment v);

  void setDimensions(float width, float height);
  const Size& getDimensions() const { return options.dimensions; }
  void setMaxLineWidth(float width) { setDimensions(width, options.dimensions.height); }
  float getMaxLineWidth() const { return options.dimensions.width; }

  void setLineSpacing(float spacing);
  float getLineSpacing() const { return options.lineSpacing; }

  // Multiplied with the node's displayed colour and opacity.
  virtual void setTextColor(const Color4B& c);
  const Color4B& getTextColor() const { return textColor; }

  void setBlendFunc(const BlendFunc& b) { blend = b; }
  const BlendFunc& getBlendFunc() const { return blend; }

  // The layout the label draws (lines, glyph places); laid out again on every change, so the
  // content size is always current.
  const LabelLayout& getLayout() const { return layout; }
  size_t getStringNumLines() const { return layout.lines.size(); }

  void draw(Renderer& renderer, const Mat4& transform) override;

 protected:
  // Labels are placed by their centre unless told otherwise.
  Label() { setAnchorPoint({0.5f, 0.5f}); }

 private:
  void relayout();
  void buildQuads();

  std::string text;
  TTFConfig ttfConfig;
  RefPtr<Font> font;
  LabelLayoutOptions options;
  Color4B textColor{255, 255, 255, 255};
  BlendFunc blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
  LabelLayout layout;
  // Quads per atlas page, rebuilt after a layout or colour change.
  std::vector<std::vector<V3F_C4B_T2F_Quad>> pageQuads;
  bool quadsDirty = true;
  // The atlas's version the quads were built for: its pages' count and heights.
  unsigned quadsAtlasVersion = 0;
  Color3B quadsColor;
  uint8_t quadsOpacity = 255;
};

}  // namespace engine
