// What a child or a parent would see wrong with a screen's texts, found from its scene graph:
// the ink of every label that shows (the union of its glyphs' bitmaps, in screen points), and
// the faults among them: ink off the screen, two labels' ink overlapping, a character its font
// has no glyph for (drawn as an empty box).
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class Label;
class Node;
}  // namespace engine

namespace testing_support {

struct ShownLabel {
  const engine::Label* label = nullptr;
  std::string text;
  engine::Rect ink;  // in world (screen) points
};

// Every label under root (root included) that is visible with all its parents, not fully
// transparent, and has ink.
std::vector<ShownLabel> shownLabels(const engine::Node* root);

// One line per fault: off the screen (0, 0, width, height) by more than `slack` points, two
// labels overlapping by more than `slack` points both ways, missing glyphs. Empty: none.
std::vector<std::string> labelFaults(const engine::Node* root, float width, float height,
                                     float slack = 1.0f);

}  // namespace testing_support
