#include "engine/net/url_for_log.h"

#include "engine/net/curl_module.h"

namespace engine::net_detail {

std::string urlForLog(const std::string& url) {
  // Without libcurl nothing can be sent; the address is not shown rather than shown whole.
  const CurlModule* curl = curlModule();
  return curl ? curl->urlForLog(url) : "(address not shown)";
}

}  // namespace engine::net_detail
