// A 5 x 7 pixel font of capitals, digits and a few signs, for the labels of the contact
// sheet (the baker has no text renderer of its own, and a sheet needs only names).
#pragma once

#include <string>

#include "tools/bake/hands/raster.h"

namespace hands {

// Draws `text` with its top-left corner at pixel (x, y), each font pixel `scale` wide.
// Characters the font lacks are drawn as spaces.
void drawText(Canvas& canvas, int x, int y, const std::string& text, int scale, glm::vec3 color);

}  // namespace hands
