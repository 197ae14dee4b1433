/*
 * Makes a sprite from a cached frame, deleting it again and returning null when the frame cannot
 * be used.
 */
#include "lesson/part.h"

Part* Part::createWithSpriteFrameName(const std::string& name) {
  auto* part = new Part();
  if (!part->initWithSpriteFrameName(name)) {
    delete part;
    return nullptr;
  }
  part->frameName = name;
  part->autorelease();
  return part;
}
