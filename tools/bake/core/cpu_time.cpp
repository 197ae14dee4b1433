/*
 * Measures a thread's CPU time and keeps a separate account per thread, so workers need no lock
 * and must take from their own.
 */
#include "tools/bake/core/cpu_time.h"

#include <ctime>

namespace bake {

namespace {
thread_local double onBehalf = 0;
}

double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void addCpuOnBehalf(double seconds) {
  onBehalf += seconds;
}

double takeCpuOnBehalf() {
  double taken = onBehalf;
  onBehalf = 0;
  return taken;
}

}  // namespace bake
