/*
 * Shows text as quads cut from its font's glyph atlas. Changes to text, font, alignment or
 * dimensions go through relayout(), which places the glyphs and sets the content size; a new text
 * colour only marks the quads dirty. draw() rebuilds stale quads and sends one command for each
 * atlas page in use. The atlas belongs to the font, which other labels may share, so its version
 * is checked at each draw.
 */
#include "engine/nodes/label.h"

#include "engine/core/renderer.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_program_state.h"
#include "engine/render/shader_cache.h"

namespace engine {

Label* Label::create() {
  return autoreleaseIf(new Label(), true);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment,
                            TextVAlignment vAlignment) {
  // The fields are set directly and setTTFConfig() comes last, so the text is laid out once with
  // all of them in place. A font that fails to load still gives a label, one that draws nothing.
  auto* label = new Label();
  label->options.hAlignment = hAlignment;
  label->options.vAlignment = vAlignment;
  label->options.dimensions = dimensions;
  label->text = text;
  label->setTTFConfig({fontFile, fontSize});
  return autoreleaseIf(label, true);
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text,
                            TextHAlignment hAlignment, float maxLineWidth) {
  return createWithTTF(text, config.fontFilePath, config.fontSize, Size(maxLineWidth, 0),
                       hAlignment);
}

bool Label::setTTFConfig(const TTFConfig& config) {
  ttfConfig = config;
  // The old layout points at glyphs of the previous font, so relayout() must follow before
  // anything draws.
  font = Font::load(config.fontFilePath, config.fontSize);
  relayout();
  return font != nullptr;
}

void Label::setString(const std::string& t) {
  if (t == text) return;
  text = t;
  relayout();
}

void Label::setHorizontalAlignment(TextHAlignment h) {
  options.hAlignment = h;
  relayout();
}

void Label::setVerticalAlignment(TextVAlignment v) {
  options.vAlignment = v;
  relayout();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
  options.hAlignment = h;
  options.vAlignment = v;
  relayout();
}

void Label::setDimensions(float width, float height) {
  options.dimensions = Size(width, height);
  relayout();
}

void Label::setLineSpacing(float spacing) {
  options.lineSpacing = spacing;
  relayout();
}

void Label::setTextColor(const Color4B& c) {
  textColor = c;
  quadsDirty = true;
}

void Label::relayout() {
  if (font) {
    layout = layoutLabelText(*font, text, options);
  } else {
    layout = LabelLayout();
    layout.size = options.dimensions;
  }
  setContentSize(layout.size);
  quadsDirty = true;
}

void Label::buildQuads() {
  quadsColor = getDisplayedColor();
  quadsOpacity = getDisplayedOpacity();
  // One list for each atlas page, since a command has a single texture.
  pageQuads.assign(font ? font->getAtlas().getPageCount() : 0, {});
  quadsAtlasVersion = font ? font->getAtlas().getVersion() : 0;
  // Straight (not premultiplied) colour: the glyph program puts the coverage into alpha only.
  const float a = textColor.a / 255.0f * quadsOpacity / 255.0f;
  // Adding 0.5 rounds to nearest: text 200 under node 128 gives 100.39, stored as 100.
  auto channel = [&](uint8_t text, uint8_t node) {
    return static_cast<uint8_t>(text * node / 255.0f + 0.5f);
  };
  const Color4B c{channel(textColor.r, quadsColor.r), channel(textColor.g, quadsColor.g),
                  channel(textColor.b, quadsColor.b), static_cast<uint8_t>(a * 255.0f + 0.5f)};
  constexpr float invWidth = 1.0f / FontAtlas::kPageSize;
  for (const LabelLayout::Quad& q : layout.quads) {
    const Font::Glyph& g = *q.glyph;
    // Spaces and glyphs too large for a page have no slot and give no quad.
    if (g.slot.page < 0) continue;
    // Pages differ in height and can grow, so v is scaled per page: row 32 is 0.5 on a page of 64
    // rows and 0.25 once it has 128.
    const float invHeight = 1.0f / static_cast<float>(font->getAtlas().getPageHeight(g.slot.page));
    const float x0 = q.origin.x, y0 = q.origin.y;
    const float x1 = x0 + static_cast<float>(g.width), y1 = y0 + static_cast<float>(g.height);
    // Atlas rows are stored top first, so the glyph's top edge has the smaller v.
    const float u0 = static_cast<float>(g.slot.x) * invWidth;
    const float u1 = static_cast<float>(g.slot.x + g.width) * invWidth;
    const float vTop = static_cast<float>(g.slot.y) * invHeight;
    const float vBottom = static_cast<float>(g.slot.y + g.height) * invHeight;
    V3F_C4B_T2F_Quad quad;
    // The quad's y grows upwards from the origin while v grows downwards, so the bottom corners
    // take vBottom.
    quad.bl = {{x0, y0, 0}, c, {u0, vBottom}};
    quad.br = {{x1, y0, 0}, c, {u1, vBottom}};
    quad.tl = {{x0, y1, 0}, c, {u0, vTop}};
    quad.tr = {{x1, y1, 0}, c, {u1, vTop}};
    pageQuads[g.slot.page].push_back(quad);
  }
  quadsDirty = false;
}

void Label::draw(Renderer& renderer, const Mat4& transform) {
  if (!font || layout.quads.empty()) return;
  // Colour and opacity are compared with those the quads were built with, and the atlas version
  // catches a page grown for another label.
  if (quadsDirty || quadsColor != getDisplayedColor() || quadsOpacity != getDisplayedOpacity() ||
      quadsAtlasVersion != font->getAtlas().getVersion())
    buildQuads();
  // One state for every label, so labels sharing a page batch together; made again when the
  // shader cache was emptied and holds a new program.
  static RefPtr<GLProgramState> glyphState;
  GLProgram* program =
      ShaderCache::getInstance().getGLProgram(GLProgram::SHADER_POSITION_TEXTURE_A8_COLOR);
  if (!program) return;
  if (!glyphState || glyphState->getGLProgram() != program)
    glyphState = GLProgramState::create(program);
  for (size_t page = 0; page < pageQuads.size(); ++page) {
    if (pageQuads[page].empty()) continue;
    QuadCommand command;
    command.globalZ = getGlobalZOrder();
    command.cameraMask = getCameraMask();
    // Asked for at each draw, because the call uploads newly added glyphs and may replace the
    // texture.
    command.texture = font->getAtlas().getTexture(static_cast<int>(page));
    command.programState = glyphState.get();
    command.blend = blend;
    command.quads = pageQuads[page].data();
    command.quadCount = pageQuads[page].size();
    command.transform = transform;
    renderer.addQuads(command);
  }
}

}  // namespace engine
