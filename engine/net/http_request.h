// One HTTP request: what to send and whom to answer.
//
// Build it on the main thread and hand it to HttpClient::send, which keeps it alive until the
// answer has been delivered; do not change it afterwards. When the one who asked goes away
// first (a scene closed before the answer came), cancel() it or tie it to an owner with
// setOwner(): the callback is then never called, and a transfer under way is abandoned.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
 public:
  enum class Type { GET, POST };
  using ResponseCallback = std::function<void(HttpClient* client, HttpResponse* response)>;
  static constexpr double DEFAULT_TIMEOUT = 30.0;

  // Autoreleased, like every engine factory.
  static HttpRequest* create();
  HttpRequest() = default;

  void setRequestType(Type value) { type = value; }
  Type getRequestType() const { return type; }
  // Only http:// and https:// addresses are fetched; an https address is never redirected to
  // plain http.
  void setUrl(const std::string& value) { url = value; }
  const std::string& getUrl() const { return url; }
  // Whole header lines, "Name: value". A line with CR, LF or NUL fails the request unsent.
  void setHeaders(const std::vector<std::string>& value) { headers = value; }
  const std::vector<std::string>& getHeaders() const { return headers; }
  // The body of a POST.
  void setRequestData(const std::string& value) { data = value; }
  const std::string& getRequestData() const { return data; }
  // Seconds for the whole exchange, connecting included; 0 or less (or NaN) means the default.
  // The client holds it to 1 ms .. 600 s.
  void setTimeout(double seconds) { timeout = seconds; }
  double getTimeout() const { return timeout > 0 ? timeout : DEFAULT_TIMEOUT; }
  void setResponseCallback(ResponseCallback value) { callback = std::move(value); }
  const ResponseCallback& getResponseCallback() const { return callback; }
  void setTag(const std::string& value) { tag = value; }
  const std::string& getTag() const { return tag; }
  // Called on the main thread while the answer's body arrives, with the bytes so far and the
  // total the other side announced (0 when it did not). Calls are merged when the main thread
  // is behind: each brings the latest count. All of them come before the answer.
  using ProgressCallback = std::function<void(uint64_t received, uint64_t total)>;
  void setProgressCallback(ProgressCallback value) { progress = std::move(value); }
  const ProgressCallback& getProgressCallback() const { return progress; }
  // The largest answer body read; a larger one fails the transfer. Default 16 MiB.
  static constexpr size_t DEFAULT_MAX_RESPONSE_BYTES = 16u << 20;
  void setMaxResponseBytes(size_t value) { maxResponseBytes = value; }
  size_t getMaxResponseBytes() const { return maxResponseBytes; }
  // Also fetch a file:// address, answered with status 200 when the file is read (a local
  // folder standing in for a server). Off by default: only http and https are spoken.
  void setLocalFilesAllowed(bool value) { localFilesAllowed = value; }
  bool getLocalFilesAllowed() const { return localFilesAllowed; }

  // The answer will not be delivered (thread safe).
  void cancel() { cancelled = true; }
  // Delivered only while the owner is alive.
  void setOwner(std::weak_ptr<const void> value);
  // Cancelled, or tied to an owner that has expired.
  bool isCancelled() const;

 private:
  Type type = Type::GET;
  std::string url;
  std::vector<std::string> headers;
  std::string data;
  double timeout = DEFAULT_TIMEOUT;
  ResponseCallback callback;
  std::string tag;
  ProgressCallback progress;
  size_t maxResponseBytes = DEFAULT_MAX_RESPONSE_BYTES;
  bool localFilesAllowed = false;
  std::atomic<bool> cancelled = false;
  bool hasOwner = false;
  std::weak_ptr<const void> owner;
};

}  // namespace engine
