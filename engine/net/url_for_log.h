// Private to engine/net: an address as the trace may show it, without query, fragment or
// credentials (they can carry e-mail addresses and keys).
#pragma once

#include <string>

namespace engine::net_detail {

std::string urlForLog(const std::string& url);

}  // namespace engine::net_detail
