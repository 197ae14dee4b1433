// A node that shows a sprite frame: a rectangle of a texture, possibly trimmed and stored
// rotated in an atlas. A sprite without an image draws nothing but keeps its content size and
// carries children. Mirroring is a negative scale (or setFlippedX/Y, which mirrors the picture
// inside the node without moving its children).
//
// Drawing: one quad in the node's content space; the trimmed rectangle sits where the offset
// puts it inside the untrimmed (original) size. Vertex colour is the displayed colour and
// opacity, premultiplied when the texture is. The default blending follows the texture
// (premultiplied or not); a program state set on the sprite replaces the default program.
// Sprites anchor at their centre.
#pragma once

#include <string>

#include "engine/core/node.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/sprite_frame.h"
#include "engine/render/gl_program_state.h"
#include "engine/render/render_command.h"
#include "engine/render/texture2d.h"

namespace engine {

class Sprite : public Node {
 public:
  static Sprite* create();
  // An image file through the texture cache; null when it cannot be loaded.
  static Sprite* create(const std::string& filename);
  static Sprite* createWithTexture(Texture2D* texture);
  static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);
  // A frame of the SpriteFrameCache; null when the name is unknown.
  static Sprite* createWithSpriteFrameName(const std::string& name);

  bool init() override;
  bool initWithFile(const std::string& filename);
  bool initWithTexture(Texture2D* texture);
  bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
  bool initWithSpriteFrame(SpriteFrame* frame);
  bool initWithSpriteFrameName(const std::string& name);

  virtual void setSpriteFrame(SpriteFrame* frame);
  // A frame of the SpriteFrameCache; an unknown name leaves the sprite as it is.
  void setSpriteFrame(const std::string& name);
  SpriteFrame* getSpriteFrame() const { return spriteFrame.get(); }
  bool isFrameDisplayed(const SpriteFrame* frame) const { return spriteFrame.get() == frame; }

  // The whole texture as the frame (content size becomes the texture's size).
  void setTexture(Texture2D* texture);
  Texture2D* getTexture() const { return spriteFrame ? spriteFrame->getTexture() : nullptr; }
  // Shows another rectangle of the current texture; the content size becomes its size.
  void setTextureRect(const Rect& rect, bool rotated = false);
  const Rect& getTextureRect() const;

  void setFlippedX(bool flipped);
  bool isFlippedX() const { return flippedX; }
  void setFlippedY(bool flipped);
  bool isFlippedY() const { return flippedY; }

  void setBlendFunc(const BlendFunc& blend);
  const BlendFunc& getBlendFunc() const { return blendFunc; }
  void setGLProgramState(GLProgramState* state) { programState = state; }
  GLProgramState* getGLProgramState() const { return programState.get(); }

  // The four corners as they are drawn, in content space (tests and batching code read them).
  const V3F_C4B_T2F_Quad& getQuad() const { return quad; }

  void draw(Renderer& renderer, const Mat4& transform) override;

 protected:
  Sprite();

 private:
  void updateQuadGeometry();
  void updateQuadTexCoords();

  RefPtr<SpriteFrame> spriteFrame;
  RefPtr<GLProgramState> programState;
  BlendFunc blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
  bool blendFuncSet = false;  // chosen by the caller, no longer follows the texture
  bool flippedX = false;
  bool flippedY = false;
  V3F_C4B_T2F_Quad quad;
};

}  // namespace engine
