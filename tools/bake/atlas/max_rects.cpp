/*
 * Keeps the bin's empty space as a list of free rectangles that may overlap, each as large as the
 * space allows. An insertion picks the free rectangle with the tightest fit, cuts the taken area
 * out of every free rectangle it touches, then drops those lying inside others. The cut must
 * precede the pruning, since it creates the redundant pieces.
 */
#include "tools/bake/atlas/max_rects.h"

#include <algorithm>
#include <climits>

namespace bake {

MaxRects::MaxRects(int width, int height, bool rotation) : allowRotation(rotation) {
  freeRects.push_back({0, 0, width, height});
}

// On failure `placed` and `rotated` keep their old values and the free list is unchanged.
bool MaxRects::insert(int width, int height, PackRect& placed, bool& rotated) {
  int bestShort = INT_MAX, bestLong = INT_MAX;
  bool found = false;
  for (const PackRect& f : freeRects) {
    // A square is the same when turned, so it is tried once.
    for (int turn = 0; turn < (allowRotation && width != height ? 2 : 1); ++turn) {
      int w = turn ? height : width, h = turn ? width : height;
      if (w > f.width || h > f.height) continue;
      int leftW = f.width - w, leftH = f.height - h;
      int shortSide = std::min(leftW, leftH), longSide = std::max(leftW, leftH);
      // A 10 x 4 piece in a 12 x 10 space leaves 2 and 6; turned it leaves 8 and 0, and the 0
      // wins. Full ties keep the earlier candidate.
      if (shortSide < bestShort || (shortSide == bestShort && longSide < bestLong)) {
        bestShort = shortSide;
        bestLong = longSide;
        placed = {f.x, f.y, w, h};
        rotated = turn == 1;
        found = true;
      }
    }
  }
  if (!found) return false;
  split(placed);
  prune();
  return true;
}

void MaxRects::split(const PackRect& u) {
  std::vector<PackRect> next;
  for (const PackRect& f : freeRects) {
    // The comparisons are strict, so rectangles that merely share an edge do not overlap.
    bool overlaps =
        u.x < f.x + f.width && u.x + u.width > f.x && u.y < f.y + f.height && u.y + u.height > f.y;
    if (!overlaps) {
      next.push_back(f);
      continue;
    }
    // Up to four strips remain, each keeping the full extent of `f` in the other direction. Taking
    // 4 x 4 from the corner of 10 x 10 leaves 6 x 10 beside it and 10 x 6 below, which overlap.
    if (u.x > f.x) next.push_back({f.x, f.y, u.x - f.x, f.height});
    if (u.x + u.width < f.x + f.width)
      next.push_back({u.x + u.width, f.y, f.x + f.width - (u.x + u.width), f.height});
    if (u.y > f.y) next.push_back({f.x, f.y, f.width, u.y - f.y});
    if (u.y + u.height < f.y + f.height)
      next.push_back({f.x, u.y + u.height, f.width, f.y + f.height - (u.y + u.height)});
  }
  freeRects = std::move(next);
}

void MaxRects::prune() {
  auto contains = [](const PackRect& a, const PackRect& b) {
    return b.x >= a.x && b.y >= a.y && b.x + b.width <= a.x + a.width &&
           b.y + b.height <= a.y + a.height;
  };
  std::vector<PackRect> kept;
  for (size_t i = 0; i < freeRects.size(); ++i) {
    bool redundant = false;
    for (size_t j = 0; j < freeRects.size() && !redundant; ++j) {
      if (i == j || !contains(freeRects[j], freeRects[i])) continue;
      // Of two equal rectangles keep the first.
      bool equal = contains(freeRects[i], freeRects[j]);
      redundant = !equal || j < i;
    }
    if (!redundant) kept.push_back(freeRects[i]);
  }
  freeRects = std::move(kept);
}

}  // namespace bake
