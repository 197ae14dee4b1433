/*
 * Turns elapsed time into a frame index and shows that frame on a sprite. The start of each frame
 * within one loop is computed once at creation; starting records the sprite and the frame it
 * shows. Both update and advanceTo end in the same lookup, which folds the time into a single
 * loop.
 */
#include "engine/actions/animate.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/nodes/sprite.h"

namespace engine {

Animate* Animate::create(Animation* animation) {
  if (!animation) {
    Log::diagnostic("Animate", "no animation to play");
    return nullptr;
  }
  auto* animate = new Animate();
  animate->animation = animation;
  double start = 0;
  for (const Animation::Frame& frame : animation->getFrames()) {
    // Delays of 1, 2 and 1 units at 0.5 s per unit give starts 0, 0.5 and 1.5.
    animate->frameStarts.push_back(start);
    start += double{frame.delayUnits} * animation->getDelayPerUnit();
  }
  animate->initWithDuration(animation->getDuration() * animation->getLoops());
  return autoreleaseIf(animate, true);
}

Animate* Animate::clone() const {
  return create(animation->clone());
}

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  sprite = dynamic_cast<Sprite*>(target);
  originalFrame = sprite ? sprite->getSpriteFrame() : nullptr;
  currentFrame = -1;
}

// The restore has to come before the sprite pointer is cleared. A second stop finds no sprite and
// restores nothing.
void Animate::stop() {
  if (sprite && animation->getRestoreOriginalFrame()) sprite->setSpriteFrame(originalFrame.get());
  sprite = nullptr;
  originalFrame = nullptr;
  ActionInterval::stop();
}

int Animate::frameIndexAt(double seconds) const {
  const int last = static_cast<int>(frameStarts.size()) - 1;
  // Tested before folding: the full duration is a whole number of loops and would fold to 0,
  // showing the first frame instead of the last.
  if (reached(seconds, getDuration())) return last;
  const double loopLength = animation->getDuration();
  double local = std::max(0.0, seconds);
  if (loopLength > 0) {
    // With a 2 s loop, 5 s holds 2 whole loops and leaves 1 s. The epsilon lets a time just short
    // of a boundary count as the next loop, so local can end up a hair below 0.
    const double loops = std::floor((local + TIME_EPSILON) / loopLength);
    local -= loops * loopLength;
  }
  // The last frame whose start has been reached.
  int index = 0;
  while (index < last && reached(local, frameStarts[static_cast<size_t>(index) + 1]))
    ++index;
  return index;
}

void Animate::advanceTo(double seconds) {
  if (!sprite || frameStarts.empty()) return;
  const int index = frameIndexAt(seconds);
  currentFrame = index;
  SpriteFrame* frame = animation->getFrames()[static_cast<size_t>(index)].spriteFrame.get();
  // Only on a change: setting a frame also resets the sprite's content size.
  if (!sprite->isFrameDisplayed(frame)) sprite->setSpriteFrame(frame);
}

void Animate::update(float t) {
  advanceTo(std::clamp(double{t}, 0.0, 1.0) * getDuration());
}

}  // namespace engine
