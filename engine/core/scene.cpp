/*
 * Makes autoreleased scenes whose content size is read from the director's window size when init
 * runs.
 */
#include "engine/core/scene.h"

#include "engine/core/director.h"

namespace engine {

Scene* Scene::create() {
  auto* scene = new Scene();
  return autoreleaseIf(scene, scene->init());
}

bool Scene::init() {
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint({0.5f, 0.5f});
  setContentSize(Director::getInstance()->getWinSize());
  return true;
}

}  // namespace engine
