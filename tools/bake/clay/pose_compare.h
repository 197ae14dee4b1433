// Whether two poses move every piece by exactly the same numbers, bit for bit: the renderer is
// deterministic, so two such frames come out byte-identical and need rendering only once.
// (-0 and +0 count as different, as they can differ in a rendered bit.)
#pragma once

#include "tools/bake/clay/figure.h"

namespace clay {

bool identicalPoses(const Pose& a, const Pose& b);

}  // namespace clay
