/*
 * Walks two poses' groups in step, comparing names and then each change's raw float bits, so equal
 * NaN patterns match and the smallest rounding difference counts.
 */
#include "tools/bake/clay/pose_compare.h"

#include <bit>
#include <cstdint>

namespace clay {

namespace {

bool identical(const glm::vec3& a, const glm::vec3& b) {
  for (int i = 0; i < 3; ++i)
    if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i])) return false;
  return true;
}

bool identical(const PoseChange& a, const PoseChange& b) {
  return identical(a.pivot, b.pivot) && identical(a.rotation, b.rotation) &&
         identical(a.translation, b.translation) && identical(a.scale, b.scale);
}

}  // namespace

bool identicalPoses(const Pose& a, const Pose& b) {
  // This must come first: the loop tests only i against its end, so j relies on equal sizes.
  if (a.groups.size() != b.groups.size()) return false;
  for (auto i = a.groups.begin(), j = b.groups.begin(); i != a.groups.end(); ++i, ++j)
    if (i->first != j->first || !identical(i->second, j->second)) return false;
  return true;
}

}  // namespace clay
