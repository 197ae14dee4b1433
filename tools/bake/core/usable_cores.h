// How many cores the bake may run on: the ones this process is allowed (as `nproc` counts
// them, so a bake under taskset or in a container limited to two cores runs two jobs, not
// one per core of the machine), at least 1.
#pragma once

namespace bake {

int usableCores();

}  // namespace bake
