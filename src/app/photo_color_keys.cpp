// The photo card's eight colours, keyed by the number of their tile ("8ColoRing_NN.png"). The
// tiles form a 3 x 3 grid without its centre, so there is no key 5.
#include "app/parameters.h"

namespace {

struct ColorKey {
  int key;
  engine::Color3B color;
};

constexpr ColorKey kColorKeys[] = {
    {1, {123, 90, 217}}, {2, {255, 167, 230}}, {3, {255, 0, 44}},  {4, {77, 77, 77}},
    {6, {255, 179, 0}},  {7, {2, 121, 255}},   {8, {0, 203, 209}}, {9, {147, 217, 1}},
};

constexpr engine::Color3B kDefaultColor{0, 203, 209};

}  // namespace

engine::Color3B Parameters::getColorForKey(int key) {
  for (const ColorKey& entry : kColorKeys)
    if (entry.key == key) return entry.color;
  return kDefaultColor;
}

int Parameters::getKeyForColor(const engine::Color3B& color) {
  for (const ColorKey& entry : kColorKeys)
    if (entry.color == color) return entry.key;
  return -1;
}
