// Final360: a character's finale description — the pictures of its finish animation, of its
// full turn (the 360 view's pictures) and of its talking mouth, the phrase it says and the
// narrator's praise. Read from "<Character>/Finish.xml" by FinishReader right after the 360
// view's description, and kept by the current character configuration, which owns it.
//
// Frames are looked up in the sprite-frame cache when the description is made, so the
// character's sheets must be loaded by then; a name the cache does not know is left out with
// one line naming it.
#pragma once

#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/sprite_frame.h"

class Final360 {
 public:
  using Frames = std::vector<engine::RefPtr<engine::SpriteFrame>>;

  // Seconds per finish picture when the description gives none (or 0).
  static constexpr float kDefaultInterval = 0.0555556f;

  // A speed of 0 is stored as 1.0.
  Final360(const std::vector<std::string>& finishFrameNames, const std::string& audio,
           const std::vector<std::string>& turnFrameNames,
           const std::vector<std::string>& lipsFrameNames, const std::string& lipsText, float pitch,
           float speed, const std::string& doneText, float interval);

  // One full turn: every turn frame and then the first again, each for secondsPerFrame, once,
  // with a back-in-out easing. Without turn frames it is an empty wait.
  engine::ActionInterval* get360Animation(float secondsPerFrame) const;

  Frames finishFrames;
  Frames turnFrames;
  Frames lipsFrames;
  float interval = kDefaultInterval;
  float pitch = 0;
  float speed = 1.0f;
  std::string lipsText;
  std::string doneText;
  std::string audio;
};
