// The module "curl": libcurl's side of the HTTP client (curl_module.h). Built as its own
// shared library; nothing of the engine is linked in.
#include "engine/net/curl_module.h"

#include <curl/curl.h>

namespace engine::net_detail {

namespace {

// Any return other than the size of the piece makes curl end the transfer. With a limit of 100, 90
// bytes held and 16 arriving, the sum of 106 is too many, so 0 is returned and perform() then
// drops the 90.
size_t appendBody(char* data, size_t size, size_t count, void* target) {
  auto* transfer = static_cast<CurlTransfer*>(target);
  const size_t bytes = size * count;
  if (transfer->body.size() + bytes > transfer->maxResponseBytes) return 0;  // curl fails it
  transfer->body.append(data, bytes);
  return bytes;
}

// Runs on the thread doing the transfer; the two unnamed counts are for the upload. A non-zero
// return aborts, hence the inverted answer of keepGoing. A length curl does not know arrives as 0
// and is passed on as 0.
int checkAbandoned(void* target, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<CurlTransfer*>(target);
  if (!transfer->keepGoing) return 0;
  const auto received = static_cast<uint64_t>(now > 0 ? now : 0);
  const auto expected = static_cast<uint64_t>(total > 0 ? total : 0);
  return transfer->keepGoing(received, expected) ? 0 : 1;
}

void perform(CurlTransfer& transfer) {
  CURL* curl = curl_easy_init();
  if (!curl) {
    transfer.error = transfer.failure = "cannot start a transfer";
    return;
  }
  // Starts empty so that the failure branch can tell whether curl wrote a longer reason into it.
  char errorBuffer[CURL_ERROR_SIZE] = {};
  curl_slist* headerList = nullptr;
  for (const std::string& header : transfer.headers)
    headerList = curl_slist_append(headerList, header.c_str());

  // A refused option would leave curl's default in place (no time-out, any redirect): the
  // transfer does not start then.
  CURLcode setup = CURLE_OK;
  const char* refused = nullptr;
  // Keeps the first refusal only, so the message names the option that failed first although later
  // ones are still set.
  auto option = [&](CURLcode code, const char* name) {
    if (setup == CURLE_OK && code != CURLE_OK) setup = code, refused = name;
  };
  option(curl_easy_setopt(curl, CURLOPT_URL, transfer.url.c_str()), "address");
  option(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, transfer.protocols), "protocols");
  option(curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, transfer.redirectProtocols),
         "redirect protocols");
  option(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L), "redirects");
  option(curl_easy_setopt(curl, CURLOPT_MAXREDIRS, transfer.maxRedirects), "redirect count");
  option(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L), "peer check");
  option(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L), "host check");
  // Signals cannot be used for timeouts on a worker thread.
  option(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L), "no signals");
  option(curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, transfer.timeoutMs), "time-out");
  option(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, transfer.timeoutMs), "connect time-out");
  option(curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer), "error buffer");
  option(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody), "body reader");
  option(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer), "body reader");
  // Progress calls are off by default; without this 0, keepGoing would never be asked and a cancel
  // would go unnoticed.
  option(curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L), "progress");
  option(curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkAbandoned), "progress");
  option(curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer), "progress");
  if (headerList) option(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList), "headers");
  if (transfer.post) {
    option(curl_easy_setopt(curl, CURLOPT_POST, 1L), "post");
    // The explicit size lets the data hold zero bytes. Curl keeps only the pointer given below, so
    // transfer.data must stay unchanged until the transfer ends.
    option(curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                            static_cast<curl_off_t>(transfer.data.size())),
           "post size");
    option(curl_easy_setopt(curl, CURLOPT_POSTFIELDS, transfer.data.c_str()), "post body");
  }
  if (setup != CURLE_OK) {
    transfer.failure = curl_easy_strerror(setup);
    transfer.error = std::string("cannot set the ") + refused + ": " + transfer.failure;
    curl_slist_free_all(headerList);
    curl_easy_cleanup(curl);
    return;
  }

  const CURLcode result = curl_easy_perform(curl);
  // An HTTP error status still counts as success here: a 404 gives responseCode 404, keeps its
  // body and leaves failure empty.
  if (result == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &transfer.responseCode);
  } else {
    transfer.responseCode = 0;
    transfer.body.clear();
    transfer.failure = curl_easy_strerror(result);
    transfer.error = errorBuffer[0] ? errorBuffer : transfer.failure;
  }
  // Curl does not copy the header list, so it is freed only after the transfer.
  curl_slist_free_all(headerList);
  curl_easy_cleanup(curl);
}

std::string urlForLog(const std::string& url) {
  std::string result;
  CURLU* parsed = curl_url();
  char* text = nullptr;
  // These flags accept an unknown or missing scheme, so such addresses are stripped too instead of
  // being reported unreadable.
  const unsigned flags = CURLU_NON_SUPPORT_SCHEME | CURLU_GUESS_SCHEME;
  if (parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), flags) == CURLUE_OK) {
    // Setting a part to null removes it; the path stays.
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

void globalInit() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
}

void globalCleanup() {
  curl_global_cleanup();
}

// The size field fills itself in, but the function pointers have no defaults, so one added to
// CurlModule must be assigned here too.
const CurlModule table = [] {
  CurlModule module;
  module.globalInit = globalInit;
  module.globalCleanup = globalCleanup;
  module.perform = perform;
  module.urlForLog = urlForLog;
  return module;
}();

}  // namespace

}  // namespace engine::net_detail

// C linkage keeps the name unmangled, so dlsym finds it as CURL_MODULE_ENTRY spells it; default
// visibility exports it even when the build hides symbols.
extern "C" __attribute__((visibility("default"))) const void* glebnik_curl_module() {
  return &engine::net_detail::table;
}
