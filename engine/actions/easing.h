// The easing curves: functions from linear progress t (0..1) to eased progress, each 0 at
// t = 0 and 1 at t = 1. The rate curves are powers of t; elastic and back follow Robert
// Penner's formulas (back overshoot 1.70158, times 1.525 for in-out).
#pragma once

namespace engine::easing {

inline constexpr double BACK_OVERSHOOT = 1.70158;
inline constexpr double BACK_IN_OUT_OVERSHOOT = 1.70158 * 1.525;

// t^rate: slow start for rate > 1.
double in(double t, double rate);
// t^(1/rate): slow end for rate > 1.
double out(double t, double rate);
// The in curve on the first half and its mirror image on the second.
double inOut(double t, double rate);
// Overshoots and settles in decaying waves; period in units of the whole duration.
double elasticOut(double t, double period);
// Pulls back below 0 before going to 1.
double backIn(double t);
// Overshoots above 1 before settling.
double backOut(double t);
double backInOut(double t);

}  // namespace engine::easing
