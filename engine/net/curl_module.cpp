#include "engine/loader/shared_module.h"
#include "engine/net/curl_module.h"

namespace engine::net_detail {

const CurlModule* curlModule(std::string* error) {
  // Whoever asked reports the reason: a failed request carries it in its answer.
  return SharedModule::table<CurlModule>("curl", CURL_MODULE_ENTRY, error);
}

}  // namespace engine::net_detail
