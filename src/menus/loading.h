// Loading: the screen shown while a character's colours scene is built. The carousel pushes it
// with a callback; the grey background and the localised word "LOADING" are drawn on its first
// frame, in which the callback runs once and replaces it with the colours scene.
// Builds on Parameters (the visible size, layoutScale), the string table and MENU_FONT.
#pragma once

#include <functional>

#include "engine/core/layer_color.h"

namespace engine {
class Scene;
}

class Loading : public engine::LayerColor {
 public:
  static constexpr const char* BACKGROUND = "Shared/GUI/BG_GREY_1.png";

  // The scene with its layer; `callback` runs once, on the first frame the scene is running.
  static engine::Scene* createScene(std::function<void()> callback);
  // Null when the colour layer cannot be initialised.
  static Loading* create();

  bool init() override;
  void setupGUI();

 protected:
  Loading() = default;
};
