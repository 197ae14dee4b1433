// Private to engine/net: what the HTTP client asks of libcurl, behind the module "curl"
// (libglebnik_curl.so, see engine/loader/shared_module.h), so that only a program that sends a
// request loads libcurl and the libraries it brings. No curl header is needed to use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine::net_detail {

struct CurlTransfer {
  // What to send; the caller has checked the headers and chosen the protocols.
  std::string url;
  bool post = false;
  std::string data;
  std::vector<std::string> headers;
  long timeoutMs = 0;
  const char* protocols = "http,https";
  const char* redirectProtocols = "https";
  long maxRedirects = 0;
  size_t maxResponseBytes = 0;
  // Asked while the transfer runs with the body bytes received and expected (0: unknown);
  // false abandons it.
  std::function<bool(uint64_t received, uint64_t total)> keepGoing;

  // What came back. On failure responseCode is 0, body empty, and `failure` curl's short
  // reason (`error` the longer one when curl gave one).
  long responseCode = 0;
  std::string body;
  std::string error;
  std::string failure;
};

struct CurlModule {
  size_t size = sizeof(CurlModule);
  void (*globalInit)();
  void (*globalCleanup)();
  void (*perform)(CurlTransfer& transfer);
  // The address without query, fragment or credentials; "(unreadable address)" for text that
  // is no address.
  std::string (*urlForLog)(const std::string& url);
};

inline constexpr const char* CURL_MODULE_ENTRY = "glebnik_curl_module";

// The loaded module, or null with the reason in *error.
const CurlModule* curlModule(std::string* error = nullptr);

}  // namespace engine::net_detail
