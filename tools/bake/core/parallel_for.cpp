#include "tools/bake/core/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "tools/bake/core/cpu_time.h"

namespace bake {

namespace {

// One loop over the indices, shared by the calling thread and the helpers it starts.
class SharedLoop {
 public:
  SharedLoop(int count, const std::function<void(int)>& body, const std::vector<int>& order)
      : count(count), body(body), order(order), helperCpu(static_cast<size_t>(count)) {}

  // Runs indices until none is left or one failed.
  void work() {
    for (int n = next++; n < count && !failed; n = next++) {
      try {
        body(order.empty() ? n : order[static_cast<size_t>(n)]);
      } catch (...) {
        std::lock_guard lock(errorMutex);
        if (!error) error = std::current_exception();
        failed = true;
      }
    }
  }

  // Indices not yet started beyond what the helpers running now will take.
  int unclaimed() const { return std::max(0, count - next.load() - running.load()); }

  // `onDone` runs on the helper as soon as its work is over. False when every index has had a
  // thread of its own already.
  bool startHelper(const std::function<void()>& onDone) {
    if (helpers.size() + 1 >= helperCpu.size()) return false;
    const size_t slot = helpers.size();
    ++running;
    helpers.emplace_back([this, slot, onDone] {
      work();
      --running;
      helperCpu[slot] = threadCpuSeconds() + takeCpuOnBehalf();
      onDone();
    });
    return true;
  }

  // The calling thread's own loop; `beforeEach` may start helpers.
  void workWith(const std::function<void()>& beforeEach) {
    for (;;) {
      beforeEach();
      int n = next++;
      if (n >= count || failed) break;
      try {
        body(order.empty() ? n : order[static_cast<size_t>(n)]);
      } catch (...) {
        std::lock_guard lock(errorMutex);
        if (!error) error = std::current_exception();
        failed = true;
      }
    }
  }

  void finish() {
    for (std::thread& helper : helpers)
      helper.join();
    for (size_t i = 0; i < helpers.size(); ++i)
      addCpuOnBehalf(helperCpu[i]);
    if (error) std::rethrow_exception(error);
  }

 private:
  const int count;
  const std::function<void(int)>& body;
  const std::vector<int>& order;
  std::atomic<int> next{0};
  std::atomic<int> running{0};  // helpers still in work()
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::mutex errorMutex;
  std::vector<std::thread> helpers;  // touched by the calling thread only
  std::vector<double> helperCpu;     // one slot per helper, sized up front
};

}  // namespace

void parallelFor(int count, int threads, const std::function<void(int)>& body,
                 const std::vector<int>& order) {
  if (count <= 0) return;
  SharedLoop loop(count, body, order);
  for (int i = 1; i < std::min(threads, count); ++i)
    loop.startHelper([] {});
  loop.work();
  loop.finish();
}

void parallelFor(int count, ThreadBudget& budget, const std::function<void(int)>& body,
                 const std::vector<int>& order) {
  if (count <= 0) return;
  SharedLoop loop(count, body, order);
  loop.workWith([&] {
    // The calling thread is about to take one index itself.
    int wanted = loop.unclaimed() - 1;
    for (int got = wanted > 0 ? budget.takeIdle(wanted) : 0; got > 0; --got)
      if (!loop.startHelper([&budget] { budget.give(1); })) budget.give(1);
  });
  loop.finish();
}

}  // namespace bake
