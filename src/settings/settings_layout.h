// The frame the settings panel, the info page and the sign-up are all laid out in: the screen's
// metrics and the sizes of a 2048-unit-wide design, the white sheet over the whole screen, the
// title at the top middle and the home button in the corner.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/layer_color.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"

class SettingsLayout {
 public:
  // The metrics of the screen as it is now.
  static SettingsLayout current();

  float width = 0;
  float height = 0;
  float design = 0;       // one unit of the 2048-wide design on this screen
  float layoutScale = 0;  // the base scale of interface elements, from the screen height
  float centreX = 0;
  float centreY = 0;
  bool shortScreen = false;  // at most half as high as it is wide

  // Makes the layer a white sheet of the given opacity over the whole screen.
  bool cover(engine::LayerColor* layer, std::uint8_t opacity) const;

  // A title from the string table, centred and hanging from `top` at the given scale.
  engine::Label* title(const std::string& key, float fontSize, const engine::Color3B& color,
                       float scale, float top) const;

  // The home button that closes the screen, in the top-right corner at the layout scale; on a
  // short screen it stands 30 layout units further in.
  engine::Sprite* homeButton() const;
};
