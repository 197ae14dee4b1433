/*
 * Shows a rectangle of a texture as one quad. Each init variant that takes an image ends in
 * setSpriteFrame, which stores the frame, picks the default blending, sets the content size and
 * rebuilds the quad's positions and texture coordinates. The flip setters rebuild the same two
 * parts from the stored frame. draw adds only the vertex colour before it passes the quad on, so
 * whatever changes the frame or a flip has to refresh the quad itself.
 */
#include "engine/nodes/sprite.h"

#include <utility>

#include "engine/core/renderer.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"

namespace engine {

Sprite::Sprite() {
  setAnchorPoint({0.5f, 0.5f});
}

Sprite* Sprite::create() {
  auto* sprite = new Sprite();
  return autoreleaseIf(sprite, sprite->init());
}

Sprite* Sprite::create(const std::string& filename) {
  auto* sprite = new Sprite();
  return autoreleaseIf(sprite, sprite->initWithFile(filename));
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
  auto* sprite = new Sprite();
  return autoreleaseIf(sprite, sprite->initWithTexture(texture));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  auto* sprite = new Sprite();
  return autoreleaseIf(sprite, sprite->initWithTexture(texture, rect, rotated));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  auto* sprite = new Sprite();
  return autoreleaseIf(sprite, sprite->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
  auto* sprite = new Sprite();
  return autoreleaseIf(sprite, sprite->initWithSpriteFrameName(name));
}

bool Sprite::init() {
  return Node::init();
}

bool Sprite::initWithFile(const std::string& filename) {
  Texture2D* texture = TextureCache::getInstance().addImage(filename);
  return texture && initWithTexture(texture);
}

bool Sprite::initWithTexture(Texture2D* texture) {
  if (!texture) return false;
  return initWithTexture(
      texture, Rect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  if (!texture || !init()) return false;
  // Zero offset and an original size equal to the rectangle mean nothing was trimmed, so the quad
  // starts at (0, 0).
  setSpriteFrame(SpriteFrame::create(texture, rect, rotated, {0, 0}, rect.size));
  return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
  if (!frame || !init()) return false;
  setSpriteFrame(frame);
  return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
  // An unknown name gives null, which initWithSpriteFrame turns into false.
  return initWithSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(name));
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
  // Stored first because both update methods read the member. Null clears the image but leaves the
  // content size and the old quad as they were.
  spriteFrame = frame;
  if (!frame) return;
  if (!blendFuncSet && frame->getTexture())
    blendFunc = frame->getTexture()->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                             : BlendFunc::ALPHA_NON_PREMULTIPLIED;
  // The qualified call bypasses any subclass override of setContentSize.
  Node::setContentSize(frame->getOriginalSize());
  updateQuadGeometry();
  updateQuadTexCoords();
}

void Sprite::setSpriteFrame(const std::string& name) {
  if (SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name))
    setSpriteFrame(frame);
}

void Sprite::setTexture(Texture2D* texture) {
  if (!texture) {
    spriteFrame.reset();
    return;
  }
  const Size size = texture->getContentSize();
  setSpriteFrame(SpriteFrame::create(texture, Rect(0, 0, size.width, size.height)));
}

void Sprite::setTextureRect(const Rect& rect, bool rotated) {
  Texture2D* texture = getTexture();
  if (!texture) return;
  // The new frame has no trimming, so the offset and original size of the frame before it are
  // dropped.
  setSpriteFrame(SpriteFrame::create(texture, rect, rotated, {0, 0}, rect.size));
}

const Rect& Sprite::getTextureRect() const {
  // Static, so the returned reference stays valid when there is no frame.
  static const Rect empty;
  return spriteFrame ? spriteFrame->getRect() : empty;
}

void Sprite::setFlippedX(bool flipped) {
  if (flippedX == flipped) return;
  flippedX = flipped;
  // Both parts depend on the flip: the offset changes side and the texture coordinates swap
  // corners.
  updateQuadGeometry();
  updateQuadTexCoords();
}

void Sprite::setFlippedY(bool flipped) {
  if (flippedY == flipped) return;
  flippedY = flipped;
  updateQuadGeometry();
  updateQuadTexCoords();
}

void Sprite::setBlendFunc(const BlendFunc& blend) {
  blendFunc = blend;
  // Set even when the value equals the default. It also turns off the opaque shortcut in draw.
  blendFuncSet = true;
}

// Centres the trimmed rectangle in the original size, then shifts it by the offset. With original
// 100x80, trimmed 60x40 and offset (10, 5), x runs from 20 + 10 = 30 to 90 and y from 20 + 5 = 25
// to 65. Flipped in x it runs from 10 to 70, the mirror image within 100.
void Sprite::updateQuadGeometry() {
  if (!spriteFrame) return;
  const Size& original = spriteFrame->getOriginalSize();
  const Size& trimmed = spriteFrame->getRect().size;
  Vec2 offset = spriteFrame->getOffset();
  // A flipped picture keeps its trimmed part on the mirrored side.
  if (flippedX) offset.x = -offset.x;
  if (flippedY) offset.y = -offset.y;
  const float x0 = (original.width - trimmed.width) / 2 + offset.x;
  const float y0 = (original.height - trimmed.height) / 2 + offset.y;
  const float x1 = x0 + trimmed.width, y1 = y0 + trimmed.height;
  quad.bl.position = {x0, y0, 0};
  quad.br.position = {x1, y0, 0};
  quad.tl.position = {x0, y1, 0};
  quad.tr.position = {x1, y1, 0};
}

void Sprite::updateQuadTexCoords() {
  Texture2D* texture = getTexture();
  // Guards the divisions below; on return the old coordinates stay. A non-null texture also
  // implies a frame.
  if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) return;
  const float tw = static_cast<float>(texture->getPixelsWide());
  const float th = static_cast<float>(texture->getPixelsHigh());
  const Rect& r = spriteFrame->getRect();
  // Texture rows run from the top, so v grows downwards in the picture.
  if (spriteFrame->isRotated()) {
    // Stored turned clockwise: the picture's left edge lies along the stored top edge.
    const float left = r.origin.x / tw, right = (r.origin.x + r.size.height) / tw;
    // The rectangle's size is that of the upright picture, so width and height trade places in the
    // texture. A 60x40 picture stored at (10, 20) in a 200x100 texture spans u from 0.05 to 50/200
    // = 0.25 and v from 0.2 to 80/100 = 0.8.
    const float top = r.origin.y / th, bottom = (r.origin.y + r.size.width) / th;
    quad.bl.texCoords = {left, top};
    quad.br.texCoords = {left, bottom};
    quad.tl.texCoords = {right, top};
    quad.tr.texCoords = {right, bottom};
  } else {
    const float left = r.origin.x / tw, right = (r.origin.x + r.size.width) / tw;
    const float top = r.origin.y / th, bottom = (r.origin.y + r.size.height) / th;
    quad.bl.texCoords = {left, bottom};
    quad.br.texCoords = {right, bottom};
    quad.tl.texCoords = {left, top};
    quad.tr.texCoords = {right, top};
  }
  // Swapping after the corners are assigned serves upright and rotated frames alike.
  if (flippedX) {
    std::swap(quad.bl.texCoords, quad.br.texCoords);
    std::swap(quad.tl.texCoords, quad.tr.texCoords);
  }
  if (flippedY) {
    std::swap(quad.bl.texCoords, quad.tl.texCoords);
    std::swap(quad.br.texCoords, quad.tr.texCoords);
  }
}

namespace {

// Whether a fragment of alpha 0 (and of colour 0 when the texture is premultiplied, as the
// vertex colour then is) leaves the target as it was under this blend function.
bool transparentLeavesTarget(const BlendFunc& blend, const Texture2D* texture) {
  // At alpha 0 the SRC_ALPHA factor is 0, but ONE keeps the colour, which is 0 only when
  // premultiplied.
  const bool sourceVanishes = blend.src == BlendFunc::ZERO || blend.src == BlendFunc::SRC_ALPHA ||
                              (blend.src == BlendFunc::ONE && texture->hasPremultipliedAlpha());
  const bool targetKept =
      blend.dst == BlendFunc::ONE_MINUS_SRC_ALPHA || blend.dst == BlendFunc::ONE;
  return sourceVanishes && targetKept;
}

}  // namespace

void Sprite::draw(Renderer& renderer, const Mat4& transform) {
  Texture2D* texture = getTexture();
  if (!texture) return;
  const Color3B& c = getDisplayedColor();
  const uint8_t opacity = getDisplayedOpacity();
  // A fully transparent quad through the plain program changes no pixel under most blend
  // functions, yet costs a draw call (a faded-out hint, say): it is not sent.
  if (opacity == 0 && !programState && transparentLeavesTarget(blendFunc, texture)) return;
  Color4B color{c.r, c.g, c.b, opacity};
  if (texture->hasPremultipliedAlpha()) {
    // Adding 127 rounds to nearest: 100 at opacity 130 gives 13127 / 255 = 51, where plain
    // division would cut 50.98 to 50.
    color.r = static_cast<uint8_t>((c.r * opacity + 127) / 255);
    color.g = static_cast<uint8_t>((c.g * opacity + 127) / 255);
    color.b = static_cast<uint8_t>((c.b * opacity + 127) / 255);
  }
  // Colours are written only here, so getQuad() shows those of the last draw that was not skipped.
  quad.bl.color = quad.br.color = quad.tl.color = quad.tr.color = color;
  QuadCommand command;
  command.globalZ = getGlobalZOrder();
  command.cameraMask = getCameraMask();
  command.texture = texture;
  command.programState = programState.get();
  // Opaque texels at full opacity through the plain program cover what lies below: blending
  // them would only cost the rasterizer a read of every pixel.
  const bool opaque = !blendFuncSet && !programState && opacity == 255 && texture->isOpaqueFormat();
  command.blend = opaque ? BlendFunc::DISABLE : blendFunc;
  // Points at the member, not a local, so the address outlives this call.
  command.quads = &quad;
  command.quadCount = 1;
  command.transform = transform;
  renderer.addQuads(command);
}

}  // namespace engine
