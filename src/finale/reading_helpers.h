// How the 360 and finale descriptions read their values. Numbers go through strtod, so a
// missing attribute or a word reads as 0, narrowed to float; what a float cannot carry is kept
// harmless for the actions and positions it feeds: NaN reads as 0 and magnitudes beyond
// float's range saturate. Names quoted in diagnostics are kept on one line.
#pragma once

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace reading {

inline float decimal(const char* text) {
  const double v = std::strtod(text, nullptr);
  if (std::isnan(v)) return 0.0f;
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

// Truncated toward zero; beyond int's range it clamps, as the cast itself would be undefined.
inline int whole(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

inline int whole(const char* text) {
  return whole(std::strtod(text, nullptr));
}

// Control characters become spaces, so a diagnostic stays one line whatever the file held.
inline std::string oneLine(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < ' ') c = ' ';
  return text;
}

}  // namespace reading
