// CPU time for the bake's per-stage summary. A product's CPU is its worker thread's own time
// plus what was spent for it elsewhere: helper threads it started and programs it ran. Those
// are added to a per-thread account that the baker takes after each product.
#pragma once

namespace bake {

// CPU seconds the calling thread has used so far.
double threadCpuSeconds();

// Adds CPU seconds spent on behalf of the calling thread (by a helper thread or a child process).
void addCpuOnBehalf(double seconds);
// Returns and clears the calling thread's on-behalf account.
double takeCpuOnBehalf();

}  // namespace bake
