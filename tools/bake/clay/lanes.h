// Four floats worked on at once (SSE2, which every x86-64 has), for tracing four rays or four
// sample points together. Every helper does per lane exactly the IEEE operations of the scalar
// code it stands for, in the same order, so a lane's result has the same bits as the scalar
// result: min and max keep std::min's and std::max's choice between equal values, sqrt is the
// correctly rounded one, and functions of libm run one lane at a time.
#pragma once

#include <cmath>
#include <cstdint>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

namespace clay::lanes {

using F4 = float __attribute__((vector_size(16)));
using M4 = int32_t __attribute__((vector_size(16)));  // a mask: all ones or all zeros per lane

constexpr int kLanes = 4;

inline F4 splat(float v) {
  return F4{v, v, v, v};
}

inline F4 select(M4 mask, F4 yes, F4 no) {
  return mask ? yes : no;
}

inline bool any(M4 mask) {
  return __builtin_ia32_movmskps((F4)mask) != 0;  // the lanes' sign bits
}

// std::min(a, b) is b < a ? b : a; std::max(a, b) is a < b ? b : a.
inline F4 min(F4 a, F4 b) {
  return b < a ? b : a;
}
inline F4 max(F4 a, F4 b) {
  return a < b ? b : a;
}
// std::clamp as libstdc++ has it: min(max(v, lo), hi).
inline F4 clamp(F4 v, F4 lo, F4 hi) {
  return min(max(v, lo), hi);
}

inline F4 abs(F4 v) {
  // A cast between vector types of one size keeps the bits.
  M4 bits = (M4)v & M4{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
  return (F4)bits;
}

inline F4 sqrt(F4 v) {
  return __builtin_ia32_sqrtps(v);
}

// A libm function applied lane by lane.
template <typename Function>
inline F4 each(F4 v, Function f) {
  return F4{f(v[0]), f(v[1]), f(v[2]), f(v[3])};
}

struct V3 {
  F4 x, y, z;
};

inline V3 splat(const glm::vec3& v) {
  return V3{splat(v.x), splat(v.y), splat(v.z)};
}

// Four points (p[0] to p[3]), one a lane.
inline V3 pack(const glm::vec3* p) {
  return V3{F4{p[0].x, p[1].x, p[2].x, p[3].x}, F4{p[0].y, p[1].y, p[2].y, p[3].y},
            F4{p[0].z, p[1].z, p[2].z, p[3].z}};
}

inline V3 operator-(const V3& a, const glm::vec3& b) {
  return V3{a.x - b.x, a.y - b.y, a.z - b.z};
}

// glm::dot of a vec3 with itself: (x x + y y) + z z.
inline F4 dot(const V3& a) {
  return a.x * a.x + a.y * a.y + a.z * a.z;
}
inline F4 length(const V3& a) {
  return sqrt(dot(a));
}
inline F4 length(F4 x, F4 y) {
  return sqrt(x * x + y * y);
}

// glm's mat3 * vec3: row by row, (m[0][r] x + m[1][r] y) + m[2][r] z.
inline V3 multiply(const glm::mat3& m, const V3& v) {
  return V3{m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z,
            m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

}  // namespace clay::lanes
