/*
 * Keeps the named colours in one table and resolves text against it, with one lookup that reports
 * failure by its result and one that throws.
 */
#include "tools/bake/clay/clay_palette.h"

#include <cstdlib>

#include "tools/bake/clay/clay_error.h"

namespace clay {

namespace {
// Splits 0xRRGGBB into channels: 0xd8262b gives 216, 38 and 43, each divided by 255, so red is
// about 0.85.
Rgb hex(unsigned v) {
  return Rgb(((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f);
}
}  // namespace

const std::vector<NamedColor>& palette() {
  static const std::vector<NamedColor> colors = {
      {"red", hex(0xd8262b)},         {"orange", hex(0xf07a1c)},     {"yellow", hex(0xf7cf1e)},
      {"light_green", hex(0x8cc63f)}, {"green", hex(0x279447)},      {"dark_green", hex(0x1d5e35)},
      {"blue", hex(0x1f56b8)},        {"light_blue", hex(0x57b4e6)}, {"cyan", hex(0x139fd6)},
      {"purple", hex(0x7a3ca0)},      {"pink", hex(0xf08cb4)},       {"brown", hex(0x7c4a2a)},
      {"beige", hex(0xe2c49b)},       {"skin", hex(0xf1c3a0)},       {"black", hex(0x2b2a2c)},
      {"white", hex(0xf2efe8)},       {"grey", hex(0x9a9a9a)},       {"dark_grey", hex(0x5c5d60)},
  };
  return colors;
}

bool parseColor(const std::string& text, Rgb& color) {
  if (text.size() == 7 && text[0] == '#') {
    char* end = nullptr;
    unsigned long v = std::strtoul(text.c_str() + 1, &end, 16);
    // Parsing must reach the end of the text: "#12g456" stops at the g and is refused.
    if (end != text.c_str() + 7) return false;
    color = hex(static_cast<unsigned>(v));
    return true;
  }
  for (const NamedColor& entry : palette()) {
    if (entry.name == text) {
      color = entry.color;
      return true;
    }
  }
  return false;
}

// Goes through parseColor, so a "#rrggbb" value is accepted here as well as a name.
Rgb paletteColor(const std::string& name) {
  Rgb color;
  if (!parseColor(name, color)) throw ClayError("unknown clay colour '" + name + "'");
  return color;
}

}  // namespace clay
