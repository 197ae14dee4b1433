#include "engine/actions/easing.h"

#include <cmath>
#include <numbers>

namespace engine::easing {

double in(double t, double rate) {
  return std::pow(t, rate);
}

double out(double t, double rate) {
  return std::pow(t, 1.0 / rate);
}

double inOut(double t, double rate) {
  t *= 2;
  if (t < 1) return 0.5 * std::pow(t, rate);
  return 1.0 - 0.5 * std::pow(2.0 - t, rate);
}

double elasticOut(double t, double period) {
  // The wave term does not vanish at the ends; the ends are exact by definition.
  if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
  const double shift = period / 4;
  return std::pow(2.0, -10 * t) * std::sin((t - shift) * 2 * std::numbers::pi / period) + 1;
}

double backIn(double t) {
  if (t >= 1) return 1;  // exact despite rounding in (s + 1) - s
  const double s = BACK_OVERSHOOT;
  return t * t * ((s + 1) * t - s);
}

double backOut(double t) {
  const double s = BACK_OVERSHOOT;
  t -= 1;
  return t * t * ((s + 1) * t + s) + 1;
}

double backInOut(double t) {
  const double s = BACK_IN_OUT_OVERSHOOT;
  if (t >= 1) return 1;
  t *= 2;
  if (t < 1) return 0.5 * (t * t * ((s + 1) * t - s));
  t -= 2;
  return 0.5 * (t * t * ((s + 1) * t + s) + 2);
}

}  // namespace engine::easing
