// TintTo: changes the node's colour to a colour over a duration, channel by channel from the
// colour it has when the tint starts.
#pragma once

#include "engine/actions/action.h"
#include "engine/core/math.h"

namespace engine {

class TintTo : public ActionInterval {
 public:
  static TintTo* create(float duration, const Color3B& color);
  static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return create(duration, Color3B{r, g, b});
  }
  TintTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  TintTo() = default;
  Color3B endColor;
  Color3B startColor;
};

}  // namespace engine
