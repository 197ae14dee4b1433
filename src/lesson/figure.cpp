/*
 * Makes figure sprites from cached frames and replaces the node's visit so that only the figure
 * itself is drawn.
 */
#include "lesson/figure.h"

#include "engine/nodes/sprite_frame_cache.h"

Figure::Figure(const std::string& name) {
  initWithSpriteFrameName(name);
  autorelease();
}

Figure* Figure::createWithSpriteFrame(engine::SpriteFrame* frame) {
  if (!frame) return nullptr;
  auto* figure = new Figure();
  return engine::autoreleaseIf(figure, figure->initWithSpriteFrame(frame));
}

Figure* Figure::createWithSpriteFrameName(const std::string& name) {
  return createWithSpriteFrame(engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name));
}

// The transform is computed anew on each visit, so the parent's dirty flag is not needed. A hidden
// figure returns before any drawing.
void Figure::visit(engine::Renderer& renderer, const engine::Mat4& parentTransform,
                   bool /*parentDirty*/) {
  if (!isVisible()) return;
  draw(renderer, parentTransform * getNodeToParentTransform());
}
