// Runs body(i) for i in [0, count) on up to `threads` threads (the calling one included), taking
// indices in the order given by `order` (every index once; empty = 0, 1, 2, ...). Results must
// go to per-index slots, so the outcome does not depend on which thread ran what. The helpers'
// CPU time is booked to the calling thread (cpu_time.h). The first exception a body throws is
// rethrown on the calling thread after every thread has stopped.
#pragma once

#include <functional>
#include <vector>

namespace bake {

void parallelFor(int count, int threads, const std::function<void(int)>& body,
                 const std::vector<int>& order = {});

}  // namespace bake
