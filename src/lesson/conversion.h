// Conversion: one image change of every component of an Action step.
#pragma once

#include <string>
#include <vector>

struct Conversion {
  float startAlphaTime = 0;         // delay before component 0's cross-fade
  float alphaTime = 0;              // duration of component 0's cross-fade
  float startAlphaTimeForCopy = 0;  // delay before the other components' cross-fade
  // Sprite-frame names, one per component; index = component index.
  std::vector<std::string> images;
};
