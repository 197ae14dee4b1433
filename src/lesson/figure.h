// Figure: the sprite of the figure image. It draws only its own image, never its children.
#pragma once

#include <string>

#include "engine/nodes/sprite.h"

class Figure : public engine::Sprite {
 public:
  // Null when frame is null or the sprite cannot be made from it.
  static Figure* createWithSpriteFrame(engine::SpriteFrame* frame);
  // Null when the frame is not in the sprite-frame cache.
  static Figure* createWithSpriteFrameName(const std::string& name);

  // Made from the cached frame `name` and already handed to the autorelease pool.
  explicit Figure(const std::string& name);

  void visit(engine::Renderer& renderer, const engine::Mat4& parentTransform,
             bool parentDirty) override;

 protected:
  Figure() = default;
};
