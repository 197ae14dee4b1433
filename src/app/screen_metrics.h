// The screen metrics every scene lays itself out by, computed once at launch from the
// director's visible size. A pure function, so that the table of screen sizes can be checked
// without a window; the application stores the result in Parameters.
#pragma once

#include "engine/core/math.h"

struct ScreenMetrics {
  int visibleWidth = 0;
  int visibleHeight = 0;
  engine::Size winSize;
  int figureAreaWidth = 0;
  float textureScale = 1.0f;
  float photoScale = 1.0f;
  float layoutScale = 1.0f;
  bool narrowScreen = false;
};

// The base scale of the interface for a visible height in pixels.
float layoutScaleForHeight(int height);

// visibleSize is truncated to whole pixels; winSize is only carried along.
ScreenMetrics computeScreenMetrics(const engine::Size& visibleSize, const engine::Size& winSize);
