// DarkStripeLayer: the soft dark stripe along the figure area's left edge, the sprite frame
// "BG_GREY_2_short.png" scaled by layoutScale across and stretched to the full screen height.
// Anchor (0, 1) at (0, 0) of the figure-area container (see MainFigureLayer), so it runs down
// the whole screen.
//
// Drawn at global z −0.5: above the grey background (−1) that would otherwise hide it, and
// beneath the figure, parts and hands.
#pragma once

#include "engine/nodes/sprite.h"

class DarkStripeLayer : public engine::Sprite {
 public:
  static constexpr const char* FRAME = "BG_GREY_2_short.png";
  static constexpr float GLOBAL_Z = -0.5f;

  // Without the frame an empty sprite of the same place stands in.
  static DarkStripeLayer* create();

 protected:
  DarkStripeLayer() = default;
};
