// The bake's threads as one budget of --jobs: the pool's workers each use one while they run a
// product, and a product that spreads its pictures over helper threads takes only what is idle
// at that moment. A full pool leaves nothing over, so helpers appear at the tail of a bake,
// when the long products run alone, and the bake never runs much more than --jobs threads.
#pragma once

#include <atomic>

namespace bake {

class ThreadBudget {
 public:
  explicit ThreadBudget(int threads) : idle(threads) {}
  // Takes up to `wanted` idle threads and returns how many it took (0 when none is idle).
  int takeIdle(int wanted);
  // A worker starting a product takes one whether or not one is idle (the pool is --jobs big,
  // so at worst this briefly overlaps with helpers still finishing).
  void takeOne() { idle.fetch_sub(1); }
  void give(int threads) { idle.fetch_add(threads); }
  int idleNow() const { return idle.load(); }

 private:
  std::atomic<int> idle;
};

}  // namespace bake
