#include "app/screen_metrics.h"

#include <limits>

float layoutScaleForHeight(int height) {
  // The heights of the common devices have hand-tuned scales instead of height / 1536.
  switch (height) {
    case 640:
      return 0.5f;
    case 768:
      return 0.5f;
    case 750:
      return 0.58f;
    case 1242:
      return 0.82f;
    case 1536:
      return 1.0f;
    default:
      return static_cast<float>(height) / 1536.0f;
  }
}

ScreenMetrics computeScreenMetrics(const engine::Size& visibleSize, const engine::Size& winSize) {
  ScreenMetrics m;
  const int W = static_cast<int>(visibleSize.width);
  const int H = static_cast<int>(visibleSize.height);
  m.visibleWidth = W;
  m.visibleHeight = H;
  m.winSize = winSize;

  const float s = layoutScaleForHeight(H);
  m.photoScale = static_cast<float>(W) * 0.00048828125f;

  // A screen without height has no ratio; it counts as wide rather than dividing by zero.
  const float ratio = H > 0 ? static_cast<float>(W) / static_cast<float>(H)
                            : std::numeric_limits<float>::infinity();
  // The ratio is single precision but compared with the double 1.4: 1400 x 1000 is narrow.
  if (static_cast<double>(ratio) <= 1.4) {
    m.narrowScreen = true;
    m.figureAreaWidth = W - H / 2;
  } else if (ratio > 2.0f) {
    m.figureAreaWidth = static_cast<int>(static_cast<float>(W) * 0.5f);
    m.photoScale = static_cast<float>(m.photoScale * 0.8);
  } else {
    m.figureAreaWidth = H;
  }

  m.layoutScale = s;
  m.textureScale = s + s;
  return m;
}
