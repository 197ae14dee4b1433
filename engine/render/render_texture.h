// A render target of its own: a node subtree drawn into an RGBA texture (framebuffer object
// with a depth buffer), read back as an image or saved as a PNG with alpha. Needs the director's
// renderer to be the GL renderer with a current context; otherwise create fails with a
// diagnostic.
//
// The node is drawn with an identity parent transform, so its own position, scale and anchor
// place it in the target (origin bottom-left, as on screen).
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/ref_ptr.h"
#include "engine/render/image.h"
#include "engine/render/texture2d.h"

namespace engine {

class Node;

class RenderTexture : public Ref {
 public:
  static RenderTexture* create(int width, int height);
  ~RenderTexture() override;

  // Draws the node (and its children) into the target after clearing it to clearColor
  // (transparent by default).
  void render(Node* node, const Color4F& clearColor = {0, 0, 0, 0});
  // The target's pixels, rows top first, premultiplied as drawn.
  Image* newImage() const;
  // PNG with alpha at a full path, written atomically; false with a diagnostic.
  bool saveToFile(const std::string& fullPath) const;

  Texture2D* getTexture() const { return texture.get(); }
  int getWidth() const { return width; }
  int getHeight() const { return height; }

 private:
  RenderTexture() = default;
  bool init(int w, int h);

  RefPtr<Texture2D> texture;
  unsigned fbo = 0;
  unsigned depthBuffer = 0;
  int width = 0;
  int height = 0;
};

}  // namespace engine
