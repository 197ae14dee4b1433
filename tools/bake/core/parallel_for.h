// Runs body(i) for i in [0, count) on up to `threads` threads (the calling one included), taking
// indices in the order given by `order` (every index once; empty = 0, 1, 2, ...). Results must
// go to per-index slots, so the outcome does not depend on which thread ran what. The helpers'
// CPU time is booked to the calling thread (cpu_time.h). The first exception a body throws is
// rethrown on the calling thread after every thread has stopped.
#pragma once

#include <functional>
#include <vector>

#include "tools/bake/core/thread_budget.h"

namespace bake {

void parallelFor(int count, int threads, const std::function<void(int)>& body,
                 const std::vector<int>& order = {});

// The same on the bake's threads: before each index it starts, the calling thread borrows what
// `budget` has idle (up to one thread per index nobody has started yet), and every helper gives
// its thread back the moment no index is left for it. A product that began while the bake was
// full so still spreads its remaining work once other products end, and lends nothing it does
// not use.
void parallelFor(int count, ThreadBudget& budget, const std::function<void(int)>& body,
                 const std::vector<int>& order = {});

}  // namespace bake
