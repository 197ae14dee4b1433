/*
 * Builds a window-sized node whose position marks its lower left corner, though it scales and
 * turns about its centre.
 */
#include "engine/core/layer.h"

#include "engine/core/director.h"

namespace engine {

Layer* Layer::create() {
  auto* layer = new Layer();
  return autoreleaseIf(layer, layer->init());
}

bool Layer::init() {
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint({0.5f, 0.5f});
  setContentSize(Director::getInstance()->getWinSize());
  return true;
}

}  // namespace engine
