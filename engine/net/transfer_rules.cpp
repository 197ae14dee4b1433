/*
 * Turns a request's timeout, header lines and address into values a transfer can use, keeping no
 * state.
 */
#include "engine/net/transfer_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine::net_detail {

long timeoutMilliseconds(double seconds, double defaultSeconds) {
  if (!(seconds > 0)) seconds = defaultSeconds;  // NaN included
  // Clamping before rounding keeps the product small: 0.0004 s becomes 1 ms and 1e9 s becomes
  // 600000 ms.
  seconds = std::clamp(seconds, 0.001, kMaxTimeoutSeconds);
  return std::max(1L, std::lround(seconds * 1000.0));
}

bool headerIsSafe(const std::string& line) {
  // The length 3 keeps the NUL in the set.
  return line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

const char* redirectProtocolsFor(const std::string& url) {
  std::string scheme = url.substr(0, url.find(':'));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme == "https" ? "https" : "http,https";
}

}  // namespace engine::net_detail
