// The named colours of children's modelling clay. Values are the matte albedo of real kid
// clay in sRGB, a little less saturated and less bright than the colour printed on the box,
// because clay scatters light and never reaches pure white or black.
#pragma once

#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace clay {

// sRGB colour, 0..1 per channel.
using Rgb = glm::vec3;

struct NamedColor {
  std::string name;
  Rgb color;
};

// Every palette colour, in a fixed order (contact sheets list them in this order).
const std::vector<NamedColor>& palette();

// A palette name ("red", "light_blue", …) or a hex colour "#rrggbb". False when neither.
bool parseColor(const std::string& text, Rgb& color);

// The palette colour of `name`; throws ClayError when the palette has no such name.
Rgb paletteColor(const std::string& name);

}  // namespace clay
