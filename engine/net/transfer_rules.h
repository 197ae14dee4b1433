// Private to engine/net: the limits every transfer is held to, apart from libcurl so that they
// can be tested on their own.
#pragma once

#include <string>

namespace engine::net_detail {

// Whole seconds curl is given: at least 1 ms (curl reads 0 as "wait forever") and at most
// kMaxTimeoutSeconds; not-a-number, 0 and below give the request's default.
constexpr double kMaxTimeoutSeconds = 600;
long timeoutMilliseconds(double seconds, double defaultSeconds);

// A header line that could start a second header or cut the line short (CR, LF or NUL).
bool headerIsSafe(const std::string& line);

// Which schemes a redirect may go to: an https address never falls back to plain http.
const char* redirectProtocolsFor(const std::string& url);

}  // namespace engine::net_detail
