/*
 * Substitutes an empty sprite for a missing frame, so callers still have something to place.
 */
#include "settings/settings_widgets.h"

namespace settings_widgets {

engine::Sprite* frameOrEmpty(const char* frame) {
  engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
  return sprite ? sprite : engine::Sprite::create();
}

}  // namespace settings_widgets
