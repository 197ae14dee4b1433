/*
 * Claims idle threads with a compare-and-swap loop, so two callers cannot take the same thread.
 */
#include "tools/bake/core/thread_budget.h"

#include <algorithm>

namespace bake {

int ThreadBudget::takeIdle(int wanted) {
  int now = idle.load();
  for (;;) {
    // takeOne() can push idle below zero; the clamp treats that as none.
    const int taken = std::clamp(now, 0, std::max(wanted, 0));
    if (taken == 0) return 0;
    if (idle.compare_exchange_weak(now, now - taken)) return taken;
  }
}

}  // namespace bake
