// Animate: plays an Animation on a sprite. Frame i is shown from the moment the delay units
// of the frames before it have passed, in every loop; at the end the last frame is shown,
// then, when the animation restores, the frame the sprite showed when Animate started (also
// when it is stopped early). On a node that is not a Sprite it does nothing.
#pragma once

#include <vector>

#include "engine/actions/action.h"
#include "engine/actions/animation.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/sprite_frame.h"

namespace engine {

class Sprite;

class Animate : public ActionInterval {
 public:
  // A null animation gives null with a diagnostic on stderr.
  static Animate* create(Animation* animation);
  Animate* clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void advanceTo(double seconds) override;
  // Eased progress beyond the ends holds the first or the last frame.
  void update(float t) override;
  Animation* getAnimation() const { return animation.get(); }
  // Index of the frame last shown, -1 before the first.
  int getCurrentFrameIndex() const { return currentFrame; }

 private:
  Animate() = default;
  int frameIndexAt(double seconds) const;

  RefPtr<Animation> animation;
  // When each frame starts within one loop, in seconds.
  std::vector<double> frameStarts;
  Sprite* sprite = nullptr;
  RefPtr<SpriteFrame> originalFrame;
  int currentFrame = -1;
};

}  // namespace engine
