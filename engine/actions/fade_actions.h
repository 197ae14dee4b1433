// Opacity: FadeTo (to an opacity 0..255), FadeIn (to 255) and FadeOut (to 0), each from the
// opacity the node has when the fade starts. Intermediate values are rounded to nearest.
#pragma once

#include <cstdint>

#include "engine/actions/action.h"

namespace engine {

class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float duration, uint8_t opacity);
  FadeTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  FadeTo() = default;
  uint8_t endOpacity = 255;

 private:
  uint8_t startOpacity = 255;
};

class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float duration);
  FadeIn* clone() const override;

 private:
  FadeIn() = default;
};

class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float duration);
  FadeOut* clone() const override;

 private:
  FadeOut() = default;
};

}  // namespace engine
