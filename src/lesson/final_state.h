// FinalState: what the figure looks like after a step — the loose components still lying
// beside it, the figure image, and the layout the components are placed by.
#pragma once

#include <string>
#include <vector>

struct FinalState {
  // Sprite-frame names of the loose components; index = component index.
  std::vector<std::string> images;
  std::string lastFigure;
  // Layout name for Parameters::getPositionForFigureComponent; "" is the general rule.
  std::string tag;

  // Before the first step: one white component and a white figure.
  static FinalState start() { return {{"white.png"}, "white.png", ""}; }
};
