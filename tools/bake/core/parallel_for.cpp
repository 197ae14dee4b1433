#include "tools/bake/core/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "tools/bake/core/cpu_time.h"

namespace bake {

void parallelFor(int count, int threads, const std::function<void(int)>& body,
                 const std::vector<int>& order) {
  if (count <= 0) return;
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::mutex errorMutex;
  auto work = [&]() {
    for (int n = next++; n < count && !failed; n = next++) {
      try {
        body(order.empty() ? n : order[static_cast<size_t>(n)]);
      } catch (...) {
        std::lock_guard lock(errorMutex);
        if (!error) error = std::current_exception();
        failed = true;
      }
    }
  };
  std::vector<std::thread> helpers;
  std::vector<double> helperCpu(static_cast<size_t>(std::max(0, std::min(threads, count) - 1)));
  for (size_t i = 0; i < helperCpu.size(); ++i)
    helpers.emplace_back([&, i] {
      work();
      helperCpu[i] = threadCpuSeconds() + takeCpuOnBehalf();
    });
  work();
  for (std::thread& helper : helpers)
    helper.join();
  for (double seconds : helperCpu)
    addCpuOnBehalf(seconds);
  if (error) std::rethrow_exception(error);
}

}  // namespace bake
