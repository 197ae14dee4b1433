// SetsUnavailable: what the child sees when the set list cannot be read — a plain white screen
// with one line in the current language ("SETS_UNAVAILABLE") instead of a black one, and a back
// key that ends the game as the carousel's would.
#pragma once

#include "engine/core/layer_color.h"

class SetsUnavailable : public engine::LayerColor {
 public:
  static constexpr const char* TEXT_KEY = "SETS_UNAVAILABLE";

  static SetsUnavailable* create();
  bool init() override;
  engine::Node* getMessage() const { return message; }

 protected:
  SetsUnavailable() = default;

 private:
  engine::Node* message = nullptr;
};
