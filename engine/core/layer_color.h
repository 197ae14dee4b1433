// A layer filled with one colour; its opacity is the fill's alpha.
#pragma once

#include "engine/core/layer.h"

namespace engine {

class LayerColor : public Layer {
 public:
  static LayerColor* create();
  static LayerColor* create(const Color4B& color);
  static LayerColor* create(const Color4B& color, float width, float height);
  bool initWithColor(const Color4B& color, float width, float height);

  void changeWidth(float w) { setContentSize({w, getContentSize().height}); }
  void changeHeight(float h) { setContentSize({getContentSize().width, h}); }
  void changeWidthAndHeight(float w, float h) { setContentSize({w, h}); }

  void draw(Renderer& renderer, const Mat4& transform) override;

 protected:
  LayerColor() = default;
};

}  // namespace engine
