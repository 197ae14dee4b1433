// The answer to an HttpRequest, valid while the response callback runs.
#pragma once

#include <string>

#include "engine/core/ref_ptr.h"
#include "engine/net/http_request.h"

namespace engine {

class HttpResponse {
 public:
  HttpRequest* getHttpRequest() const { return request.get(); }
  // An answer with a 2xx status arrived.
  bool isSucceed() const { return responseCode >= 200 && responseCode < 300; }
  // The HTTP status; 0 when no answer arrived (refused, timed out, bad address).
  long getResponseCode() const { return responseCode; }
  const std::string& getResponseData() const { return data; }
  // Why no answer arrived; empty when one did.
  const std::string& getErrorBuffer() const { return error; }

 private:
  friend class HttpClient;
  RefPtr<HttpRequest> request;
  long responseCode = 0;
  std::string data;
  std::string error;
};

}  // namespace engine
