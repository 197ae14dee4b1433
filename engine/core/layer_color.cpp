/*
 * Fills the node's content rectangle with its displayed colour, so tint and opacity cascaded from
 * parents reach the fill. Without a size, create takes the window size of that moment, and without
 * a colour the layer is fully transparent.
 */
#include "engine/core/layer_color.h"

#include "engine/core/director.h"
#include "engine/core/renderer.h"

namespace engine {

LayerColor* LayerColor::create() {
  return create(Color4B{0, 0, 0, 0});
}

LayerColor* LayerColor::create(const Color4B& color) {
  const Size win = Director::getInstance()->getWinSize();
  return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
  auto* layer = new LayerColor();
  return autoreleaseIf(layer, layer->initWithColor(color, width, height));
}

bool LayerColor::initWithColor(const Color4B& c, float width, float height) {
  if (!Layer::init()) return false;
  // Must follow Layer::init, which sets the content size to the whole window.
  setContentSize({width, height});
  setColor({c.r, c.g, c.b});
  setOpacity(c.a);
  return true;
}

void LayerColor::draw(Renderer& renderer, const Mat4& transform) {
  const Color3B& c = getDisplayedColor();
  renderer.drawSolidRect(transform, Rect(0, 0, getContentSize().width, getContentSize().height),
                         Color4B{c.r, c.g, c.b, getDisplayedOpacity()}, getGlobalZOrder(),
                         getCameraMask());
}

}  // namespace engine
