#include "engine/net/http_client.h"

#include <curl/curl.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/director.h"
#include "engine/core/ref_ptr.h"
#include "engine/net/http_request.h"
#include "engine/net/http_response.h"
#include "engine/net/transfer_rules.h"
#include "engine/net/url_for_log.h"
#include "engine/trace/trace.h"

namespace engine {

namespace {

constexpr long MAX_REDIRECTS = 5;

std::unique_ptr<HttpClient>& instanceSlot() {
  static std::unique_ptr<HttpClient> instance;
  return instance;
}

// The body's progress, shared by the worker (which counts) and the main thread (which reports).
// Created, reported and released on the main thread; the worker only stores the counts.
struct Progress {
  HttpRequest::ProgressCallback callback;
  std::atomic<uint64_t> received{0};
  std::atomic<uint64_t> total{0};
  std::atomic<bool> posted{false};  // a report is waiting on the main thread
  bool delivered = false;           // main thread: the answer went out, report no more
};

// What the worker needs, copied on the main thread so that it never touches the request.
struct Job {
  RefPtr<HttpRequest> request;  // created and released on the main thread only
  HttpRequest* raw = nullptr;   // the worker reads only its atomic cancel flag
  HttpRequest::Type type = HttpRequest::Type::GET;
  std::string url;
  std::vector<std::string> headers;
  std::string data;
  double timeout = HttpRequest::DEFAULT_TIMEOUT;
  size_t maxResponseBytes = HttpRequest::DEFAULT_MAX_RESPONSE_BYTES;
  bool localFile = false;              // a file:// address the request allowed
  std::shared_ptr<Progress> progress;  // null when nobody asked
  unsigned generation = 0;             // of the director it was sent under
  long responseCode = 0;
  std::string body;
  std::string error;
  std::string failure;  // curl's short reason, for the trace
};

}  // namespace

struct HttpClient::Impl {
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::unique_ptr<Job>> queue;
  std::deque<std::unique_ptr<Job>> completed;
  size_t pending = 0;
  bool stopping = false;
  Director* director = nullptr;  // where answers are posted; nullptr once it is destroyed
  bool deliveryPosted = false;
  unsigned generation = 0;  // counts directors linked; main thread only
  std::weak_ptr<Impl> self;
  std::weak_ptr<void> directorToken;
  std::thread worker;

  void run();
  void perform(Job& job);
  void finished(std::unique_ptr<Job> job);
  void postDelivery();  // with `mutex` held
  void postProgress(const std::shared_ptr<Progress>& progress);
  void deliver();
  void ensureLinked();
};

namespace {

size_t appendBody(char* data, size_t size, size_t count, void* target) {
  auto* job = static_cast<Job*>(target);
  const size_t bytes = size * count;
  if (job->body.size() + bytes > job->maxResponseBytes) return 0;  // curl fails the transfer
  job->body.append(data, bytes);
  return bytes;
}

struct ProgressContext {
  HttpClient::Impl* impl;
  const Job* job;
};

int checkAbandoned(void* target, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* context = static_cast<ProgressContext*>(target);
  if (context->job->raw->isCancelled()) return 1;
  if (const auto& progress = context->job->progress) {
    const auto received = static_cast<uint64_t>(now > 0 ? now : 0);
    if (received != progress->received.exchange(received)) {
      progress->total = static_cast<uint64_t>(total > 0 ? total : 0);
      context->impl->postProgress(progress);
    }
  }
  std::lock_guard lock(context->impl->mutex);
  return context->impl->stopping ? 1 : 0;
}

}  // namespace

void HttpClient::Impl::run() {
  for (;;) {
    std::unique_ptr<Job> job;
    {
      std::unique_lock lock(mutex);
      wake.wait(lock, [this] { return stopping || !queue.empty(); });
      if (stopping) return;
      job = std::move(queue.front());
      queue.pop_front();
    }
    perform(*job);
    finished(std::move(job));
  }
}

void HttpClient::Impl::perform(Job& job) {
  CURL* curl = curl_easy_init();
  if (!curl) {
    job.error = job.failure = "cannot start a transfer";
    return;
  }
  for (const std::string& header : job.headers) {
    if (!net_detail::headerIsSafe(header)) {
      // It would smuggle a header of its own into the request.
      job.error = job.failure = "a header line holds a line break";
      curl_easy_cleanup(curl);
      return;
    }
  }
  char errorBuffer[CURL_ERROR_SIZE] = {};
  curl_slist* headerList = nullptr;
  for (const std::string& header : job.headers)
    headerList = curl_slist_append(headerList, header.c_str());
  ProgressContext progress{this, &job};
  const long timeoutMs = net_detail::timeoutMilliseconds(job.timeout, HttpRequest::DEFAULT_TIMEOUT);

  // A refused option would leave curl's default in place (no time-out, any redirect): the
  // transfer does not start then.
  CURLcode setup = CURLE_OK;
  const char* refused = nullptr;
  auto option = [&](CURLcode code, const char* name) {
    if (setup == CURLE_OK && code != CURLE_OK) setup = code, refused = name;
  };
  option(curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str()), "address");
  option(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, job.localFile ? "file" : "http,https"),
         "protocols");
  option(curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR,
                          net_detail::redirectProtocolsFor(job.url)),
         "redirect protocols");
  option(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L), "redirects");
  option(curl_easy_setopt(curl, CURLOPT_MAXREDIRS, MAX_REDIRECTS), "redirect count");
  option(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L), "peer check");
  option(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L), "host check");
  // Signals cannot be used for timeouts on a worker thread.
  option(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L), "no signals");
  option(curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs), "time-out");
  option(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs), "connect time-out");
  option(curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer), "error buffer");
  option(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody), "body reader");
  option(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &job), "body reader");
  option(curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L), "progress");
  option(curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkAbandoned), "progress");
  option(curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress), "progress");
  if (headerList) option(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList), "headers");
  if (job.type == HttpRequest::Type::POST) {
    option(curl_easy_setopt(curl, CURLOPT_POST, 1L), "post");
    option(curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                            static_cast<curl_off_t>(job.data.size())),
           "post size");
    option(curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.data.c_str()), "post body");
  }
  if (setup != CURLE_OK) {
    job.failure = curl_easy_strerror(setup);
    job.error = std::string("cannot set the ") + refused + ": " + job.failure;
    curl_slist_free_all(headerList);
    curl_easy_cleanup(curl);
    return;
  }

  const CURLcode result = curl_easy_perform(curl);
  if (result == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &job.responseCode);
    if (job.localFile) job.responseCode = 200;  // a file has no status; it was read whole
  } else {
    job.responseCode = 0;
    job.body.clear();
    job.failure = curl_easy_strerror(result);
    job.error = errorBuffer[0] ? errorBuffer : job.failure;
  }
  curl_slist_free_all(headerList);
  curl_easy_cleanup(curl);
}

void HttpClient::Impl::finished(std::unique_ptr<Job> job) {
  std::lock_guard lock(mutex);
  completed.push_back(std::move(job));
  postDelivery();
}

// Worker thread: one report at a time waits on the main thread; it reads the latest counts.
void HttpClient::Impl::postProgress(const std::shared_ptr<Progress>& progress) {
  if (progress->posted.exchange(true)) return;
  std::lock_guard lock(mutex);
  if (!director) return;
  director->runOnMainThread([progress] {
    progress->posted = false;
    if (progress->delivered || !progress->callback) return;
    progress->callback(progress->received, progress->total);
  });
}

void HttpClient::Impl::postDelivery() {
  if (deliveryPosted || !director || completed.empty()) return;
  deliveryPosted = true;
  director->runOnMainThread([weak = self] {
    if (auto impl = weak.lock()) impl->deliver();
  });
}

// Main thread.
void HttpClient::Impl::deliver() {
  std::deque<std::unique_ptr<Job>> ready;
  {
    std::lock_guard lock(mutex);
    ready.swap(completed);
    deliveryPosted = false;
  }
  for (auto& job : ready) {
    nlohmann::json record = {{"op", "response"},
                             {"url", net_detail::urlForLog(job->url)},
                             {"status", job->responseCode}};
    if (!job->failure.empty()) record["error"] = job->failure;
    // An answer for a director that is gone has nobody left to read it.
    const bool cancelled = job->request->isCancelled() || job->generation != generation;
    if (job->progress) job->progress->delivered = true;
    if (cancelled) record["cancelled"] = true;
    Trace::getInstance().write("http", record);
    if (!cancelled && job->request->getResponseCallback()) {
      HttpResponse response;
      response.request = job->request;
      response.responseCode = job->responseCode;
      response.data = std::move(job->body);
      response.error = std::move(job->error);
      // Copied: the callback may drop the last other reference to the request.
      HttpRequest::ResponseCallback callback = job->request->getResponseCallback();
      callback(HttpClient::getInstance(), &response);
    }
    job.reset();
    std::lock_guard lock(mutex);
    --pending;
  }
}

// Main thread: answers go to the director that exists now. Its frame hooks die with it, so a
// hook holding a token tells when it is gone (hooks cannot be removed).
void HttpClient::Impl::ensureLinked() {
  if (!directorToken.expired()) return;
  Director* current = Director::getInstance();
  struct Token {
    std::weak_ptr<Impl> impl;
    ~Token() {
      if (auto alive = impl.lock()) {
        std::lock_guard lock(alive->mutex);
        alive->director = nullptr;
        alive->deliveryPosted = false;  // that director's task queue is gone with it
      }
    }
  };
  auto token = std::make_shared<Token>();
  token->impl = self;
  directorToken = token;
  ++generation;
  current->addFrameHook([token](float) {});
  std::lock_guard lock(mutex);
  director = current;
  postDelivery();
}

HttpClient* HttpClient::getInstance() {
  auto& slot = instanceSlot();
  if (!slot) slot.reset(new HttpClient());
  return slot.get();
}

void HttpClient::destroyInstance() {
  instanceSlot().reset();
}

HttpClient::HttpClient() : impl(std::make_shared<Impl>()) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  impl->self = impl;
  impl->worker = std::thread([raw = impl.get()] { raw->run(); });
}

HttpClient::~HttpClient() {
  {
    std::lock_guard lock(impl->mutex);
    impl->stopping = true;
  }
  impl->wake.notify_all();
  impl->worker.join();
  // Released here, on the main thread, like every reference to a request.
  impl->queue.clear();
  impl->completed.clear();
  impl.reset();
  curl_global_cleanup();
}

void HttpClient::send(HttpRequest* request) {
  if (!request) return;
  auto job = std::make_unique<Job>();
  job->request = request;
  job->raw = request;
  job->type = request->getRequestType();
  job->url = request->getUrl();
  job->headers = request->getHeaders();
  job->data = request->getRequestData();
  job->timeout = request->getTimeout();
  job->maxResponseBytes = request->getMaxResponseBytes();
  job->localFile = request->getLocalFilesAllowed() && job->url.rfind("file://", 0) == 0;
  if (request->getProgressCallback()) {
    job->progress = std::make_shared<Progress>();
    job->progress->callback = request->getProgressCallback();
  }
  impl->ensureLinked();
  job->generation = impl->generation;
  Trace::getInstance().write("http",
                             {{"op", "request"},
                              {"method", job->type == HttpRequest::Type::POST ? "POST" : "GET"},
                              {"url", net_detail::urlForLog(job->url)}});
  {
    std::lock_guard lock(impl->mutex);
    ++impl->pending;
    impl->queue.push_back(std::move(job));
  }
  impl->wake.notify_one();
}

size_t HttpClient::getPendingCount() const {
  std::lock_guard lock(impl->mutex);
  return impl->pending;
}

}  // namespace engine
