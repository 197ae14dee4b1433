// Intervals: the timing of one cross-fade of a component's layers.
#pragma once

struct Intervals {
  float delay = 0;     // seconds to wait before the cross-fade starts
  float duration = 0;  // seconds the cross-fade lasts
};
