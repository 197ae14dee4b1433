// Where the loose clay components of a step lie in the left area. Component 0 is the piece the
// hands work on; a few characters have wing and segment layouts of their own, and every other
// tag (or a case those layouts do not cover) uses the general rows.
#include <cstdint>

#include "app/parameters.h"

namespace {

// i × D / n in whole pixels, rounded toward zero like the int arithmetic it stands for.
float integerShare(int i, int D, int n) {
  return static_cast<float>(static_cast<int64_t>(i) * D / n);
}

}  // namespace

engine::Vec2 Parameters::getPositionForFigureComponent(int i, int n, const std::string& tag) {
  const Parameters* p = getInstance();
  const int W = p->visibleWidth;
  const int H = p->visibleHeight;
  const int D = W - p->figureAreaWidth;
  const float S = p->layoutScale;
  const float d = static_cast<float>(D);
  const float h = static_cast<float>(H);
  const float h9 = 0.9f * h;
  // The high wings are placed in double precision.
  const float wingsHighY = static_cast<float>(static_cast<double>(h9) * 16.6 / 24.0);

  if (tag == "CATERPILLER_SEGMENTS" && i >= 1) {
    const float m = d * 1.28f;
    return {m * i / n - (m - d) * 0.5f, h9 / 3.0f};
  }
  if (tag == "DRAGONFLY_WINGS_E") {
    if (i == 0) return {d * 0.5f, wingsHighY};
    if (i == 1 && n == 2) return {d * 0.5f, h9 * 0.25f};
    if (n == 4 && i >= 1) {
      const float g = i == 2 ? 1.0f : i == 3 ? -1.0f : 0.0f;
      return {d * 0.5f, h9 * 0.25f + 160.0f * S * g};
    }
  }
  if (tag == "DRAGONFLY_WINGS") {
    if (i == 0) return {d * 0.5f - 130.0f * S, wingsHighY};
    if (i == 1) return {d * 0.5f + 130.0f * S, wingsHighY};
    if (i >= 2) return {d * 0.5f, h9 * 0.25f};
  }
  if (tag == "PTERO_WINGS") {
    if (i == 0) return {d * (7.0f / 24.0f), h9 * (5.0f / 9.0f)};
    if (i >= 1) return {d * (17.0f / 24.0f), h9 * (1.0f / 3.0f)};
  }
  if (tag == "PTERO_WINGS_O") {
    if (i == 0) return {d * (5.0f / 12.0f), h9 * (5.0f / 9.0f)};
    if (i >= 1) return {d * (5.0f / 6.0f), h9 * (1.0f / 3.0f)};
  }
  if (tag == "ARA_WINGS" && i >= 1) {
    const float x = i % 2 == 1 ? d * (1.0f / 3.0f) : d * (2.0f / 3.0f);
    return {x, h9 / 3.4f + (3 - i) * 100.0f * S};
  }

  const engine::Vec2 top{static_cast<float>(D / 2), (h9 + h9) / 3.0f};
  if (n == 1) return {static_cast<float>(D / 2), h * (1 - i) * 0.5f};
  if (n >= 2 && i == 0) return top;
  if (n >= 2 && n <= 5 && i >= 1) return {integerShare(i, D, n), h9 / 3.0f};
  if (n >= 6 && n <= 9 && i >= 1) {
    return {integerShare(i, D, n), h9 / 3.0f - (i % 2) * h * 0.1f};
  }
  if (n >= 10 && n <= 20 && i >= 1) {
    return {0.05f * d + 0.9f * d * i / n, h9 / 3.0f - (i % 2) * h * 0.1f};
  }
  if (n >= 21 && i >= 1) return {0.1f * d + 0.8f * d * i / n, h9 / 2.5f - (i % 4) * h * 0.1f};
  // No component count or a negative index: the place of the worked piece.
  return top;
}
