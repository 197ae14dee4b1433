// Text colours that stay readable on the pale screens children and parents read them on: the
// contrast of two colours as the web's accessibility guidelines measure it, and a colour's
// darker shade of the same hue that reaches a wanted contrast.
#pragma once

#include "engine/core/math.h"

namespace text_contrast {

// Large text (a child's labels and names) reads at 3:1; small print wants 4.5:1.
constexpr double LARGE_TEXT = 3.0;
constexpr double SMALL_TEXT = 4.5;

// (lighter + 0.05) / (darker + 0.05) of the two colours' relative luminances: 1 to 21.
double ratio(const engine::Color3B& a, const engine::Color3B& b);

// The colour itself when it already reads on the background at `wanted`, else the lightest
// shade of it (each channel scaled by one factor, so the hue stays) that does.
engine::Color3B readableOn(const engine::Color3B& text, const engine::Color3B& background,
                           double wanted);

// The same for large text on the white screens.
engine::Color3B readableOnWhite(const engine::Color3B& text);

}  // namespace text_contrast
