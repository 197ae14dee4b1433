#include "engine/net/url_for_log.h"

#include <curl/curl.h>

namespace engine::net_detail {

std::string urlForLog(const std::string& url) {
  std::string result;
  CURLU* parsed = curl_url();
  char* text = nullptr;
  const unsigned flags = CURLU_NON_SUPPORT_SCHEME | CURLU_GUESS_SCHEME;
  if (parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), flags) == CURLUE_OK) {
    curl_url_set(parsed, CURLUPART_QUERY, nullptr, 0);
    curl_url_set(parsed, CURLUPART_FRAGMENT, nullptr, 0);
    curl_url_set(parsed, CURLUPART_USER, nullptr, 0);
    curl_url_set(parsed, CURLUPART_PASSWORD, nullptr, 0);
    if (curl_url_get(parsed, CURLUPART_URL, &text, 0) == CURLUE_OK) result = text;
  } else {
    // Not an address at all: nothing of it can be shown safely.
    result = "(unreadable address)";
  }
  curl_free(text);
  curl_url_cleanup(parsed);
  return result;
}

}  // namespace engine::net_detail
