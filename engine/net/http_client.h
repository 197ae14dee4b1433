// The HTTP client: GET and POST through libcurl on one worker thread, one request at a time
// in the order sent. The answer (status, body, error) is handed to the request's callback on
// the main thread. TLS certificates and host names are always verified; only http and https
// are spoken. Requests and answers go to the trace by address without query string.
// Once a request's callback has had its answer, the custom event ANSWER_EVENT is posted with
// the request's tag as payload, so a script can wait for an answer instead of for a while.
// Not here: cookies, caching, uploads of files, parallel transfers.
#pragma once

#include <memory>

namespace engine {

class HttpRequest;

class HttpClient {
 public:
  static constexpr const char* ANSWER_EVENT = "HTTP_ANSWER";

  static HttpClient* getInstance();
  // Stops the worker (a transfer under way is abandoned); answers not yet delivered are dropped.
  static void destroyInstance();

  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;
  ~HttpClient();

  // Main thread. The client keeps the request until its answer has been delivered.
  void send(HttpRequest* request);
  // Requests sent whose answer has not yet been delivered (or dropped).
  size_t getPendingCount() const;

  struct Impl;

 private:
  HttpClient();
  std::shared_ptr<Impl> impl;
};

}  // namespace engine
