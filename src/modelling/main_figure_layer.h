// MainFigureLayer: the grey background of the figure area, "Shared/GUI/BG_GREY_1.png" stretched
// to exactly F × H (F = figureAreaWidth, H = visibleHeight). It lives inside the figure-area
// container of the modelling, colours and final scenes, which is anchored at its lower-right
// corner at the screen's top-right; anchor (1, 2) at (F, H) of the container brings it back
// down over the figure area.
//
// The container sits above the figure, parts and hands in local z-order, so the background is
// drawn at global z −1: it stays beneath everything at the default global z.
#pragma once

#include "engine/nodes/sprite.h"

class MainFigureLayer : public engine::Sprite {
 public:
  static constexpr const char* IMAGE = "Shared/GUI/BG_GREY_1.png";
  static constexpr float GLOBAL_Z = -1.0f;

  // Without the image an empty sprite of the same place stands in.
  static MainFigureLayer* create();

 protected:
  MainFigureLayer() = default;
};
