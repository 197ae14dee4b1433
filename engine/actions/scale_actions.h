// Scales: ScaleTo (to a scale) and ScaleBy (multiplies the scale), uniform or per axis.
#pragma once

#include "engine/actions/action.h"

namespace engine {

// The end scale is protected so that a subclass can set it in startWithTarget; update() reads it
// only after that.
class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
  static ScaleTo* create(float duration, float scaleX, float scaleY);
  ScaleTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  ScaleTo() = default;
  float endScaleX = 1, endScaleY = 1;

 private:
  float startScaleX = 1, startScaleY = 1;
};

// Inherits update() and differs in where the end scale comes from.
class ScaleBy : public ScaleTo {
 public:
  static ScaleBy* create(float duration, float factor) { return create(duration, factor, factor); }
  static ScaleBy* create(float duration, float factorX, float factorY);
  ScaleBy* clone() const override;
  // Possible without knowing the start, because the way back is just the inverse factors.
  ScaleBy* reverse() const;
  void startWithTarget(Node* target) override;

 private:
  ScaleBy() = default;
  // Kept apart from the end scales, which each start overwrites, so clone() and reverse() work
  // before, during and after a run.
  float factorX = 1, factorY = 1;
};

}  // namespace engine
