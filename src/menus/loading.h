// Loading: the screen shown while a character's colours scene is built. The carousel pushes it
// with a callback; the grey background and the localised word "LOADING" are drawn on its first
// frame, and the callback runs once at the start of the next one, so the screen stays in view
// while the callback builds the colours scene that replaces it.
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

  // The scene with its layer; `callback` runs once, right after the first frame the scene is
  // running has been drawn.
  static engine::Scene* createScene(std::function<void()> callback);
  // Null when the colour layer cannot be initialised.
  static Loading* create();

  bool init() override;
  void setupGUI();

 protected:
  Loading() = default;
};
