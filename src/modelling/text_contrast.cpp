#include "modelling/text_contrast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace text_contrast {

namespace {

double luminance(const engine::Color3B& c) {
  auto channel = [](std::uint8_t v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

engine::Color3B shade(const engine::Color3B& c, double factor) {
  auto scaled = [factor](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v * factor, 0.0, 255.0)));
  };
  return {scaled(c.r), scaled(c.g), scaled(c.b)};
}

}  // namespace

double ratio(const engine::Color3B& a, const engine::Color3B& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

engine::Color3B readableOn(const engine::Color3B& text, const engine::Color3B& background,
                           double wanted) {
  if (ratio(text, background) >= wanted) return text;
  // Darker shades only: every text this is asked for stands on a pale ground. Black, the last
  // shade, reads on anything pale enough to need this.
  for (int step = 99; step >= 0; --step) {
    const engine::Color3B candidate = shade(text, step / 100.0);
    if (ratio(candidate, background) >= wanted) return candidate;
  }
  return {0, 0, 0};
}

engine::Color3B readableOnWhite(const engine::Color3B& text) {
  return readableOn(text, engine::Color3B{255, 255, 255}, LARGE_TEXT);
}

}  // namespace text_contrast
