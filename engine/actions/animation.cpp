/*
 * Builds the frame list and keeps the running total of its delays in step with it, so the length
 * of one pass is known without walking the frames.
 */
#include "engine/actions/animation.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

Animation* Animation::create() {
  return autoreleaseIf(new Animation(), true);
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& spriteFrames,
                                             float delayPerUnit, unsigned loops) {
  auto* animation = new Animation();
  // Going through addSpriteFrame applies its null check and keeps the total right.
  for (SpriteFrame* frame : spriteFrames)
    animation->addSpriteFrame(frame);
  animation->delayPerUnit = delayPerUnit;
  animation->loops = loops;
  return autoreleaseIf(animation, true);
}

Animation* Animation::clone() const {
  auto* copy = new Animation();
  // The list is copied but the sprite frames in it are shared, so frames added to the copy later
  // leave the original alone.
  copy->frames = frames;
  copy->totalDelayUnits = totalDelayUnits;
  copy->delayPerUnit = delayPerUnit;
  copy->loops = loops;
  copy->restoreOriginalFrame = restoreOriginalFrame;
  return autoreleaseIf(copy, true);
}

void Animation::addSpriteFrame(SpriteFrame* frame, float delayUnits) {
  if (!frame) {
    Log::diagnostic("Animation", "a null sprite frame was left out");
    return;
  }
  // A negative delay would put frames before their predecessors.
  delayUnits = std::max(0.0f, delayUnits);
  frames.push_back({RefPtr<SpriteFrame>(frame), delayUnits});
  // Summed after the clamp: delays 1, -2 and 3 give 4.
  totalDelayUnits += delayUnits;
}

}  // namespace engine
