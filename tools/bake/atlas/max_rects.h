// MaxRects bin packing (best short side fit) of rectangles into one bin, optionally turning a
// rectangle by 90 degrees when that fits better. Deterministic: ties break by position.
#pragma once

#include <vector>

namespace bake {

struct PackRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class MaxRects {
 public:
  MaxRects(int width, int height, bool allowRotation);

  // Places a width × height rectangle; false when it fits nowhere. On success `placed` is the
  // area taken (width and height swapped when `rotated`).
  bool insert(int width, int height, PackRect& placed, bool& rotated);

 private:
  void split(const PackRect& used);
  void prune();

  bool allowRotation = true;
  std::vector<PackRect> freeRects;
};

}  // namespace bake
