// Animation: the description of a frame animation for Animate. An ordered list of sprite
// frames, each shown for a number of delay units, the length of a unit in seconds, how many
// times the whole list plays, and whether the sprite gets back the frame it showed before
// the animation when the animation ends (otherwise it keeps the last frame).
#pragma once

#include <vector>

#include "engine/core/ref.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/sprite_frame.h"

namespace engine {

class Animation : public Ref {
 public:
  struct Frame {
    RefPtr<SpriteFrame> spriteFrame;
    float delayUnits = 1;
  };

  static Animation* create();
  // Each frame shown for one unit; null frames are left out with a diagnostic on stderr.
  static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                           float delayPerUnit, unsigned loops = 1);
  Animation* clone() const;

  void addSpriteFrame(SpriteFrame* frame, float delayUnits = 1);
  const std::vector<Frame>& getFrames() const { return frames; }
  float getTotalDelayUnits() const { return totalDelayUnits; }

  void setDelayPerUnit(float seconds) { delayPerUnit = seconds; }
  float getDelayPerUnit() const { return delayPerUnit; }
  void setLoops(unsigned n) { loops = n; }
  unsigned getLoops() const { return loops; }
  void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame = restore; }
  bool getRestoreOriginalFrame() const { return restoreOriginalFrame; }
  // Seconds for one pass through the frames.
  double getDuration() const { return double{totalDelayUnits} * delayPerUnit; }

 private:
  Animation() = default;

  std::vector<Frame> frames;
  float totalDelayUnits = 0;
  float delayPerUnit = 0;
  unsigned loops = 1;
  bool restoreOriginalFrame = false;
};

}  // namespace engine
