#include "engine/net/http_client.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/director.h"
#include "engine/core/ref_ptr.h"
#include "engine/input/event_dispatcher.h"
#include "engine/net/curl_module.h"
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
  for (const std::string& header : job.headers) {
    if (!net_detail::headerIsSafe(header)) {
      // It would smuggle a header of its own into the request.
      job.error = job.failure = "a header line holds a line break";
      return;
    }
  }
  std::string reason;
  const net_detail::CurlModule* curl = net_detail::curlModule(&reason);
  if (!curl) {
    job.failure = "no network module";
    job.error = reason;
    return;
  }
  net_detail::CurlTransfer transfer;
  transfer.url = job.url;
  transfer.post = job.type == HttpRequest::Type::POST;
  transfer.data = job.data;
  transfer.headers = job.headers;
  transfer.timeoutMs = net_detail::timeoutMilliseconds(job.timeout, HttpRequest::DEFAULT_TIMEOUT);
  transfer.protocols = job.localFile ? "file" : "http,https";
  transfer.redirectProtocols = net_detail::redirectProtocolsFor(job.url);
  transfer.maxRedirects = MAX_REDIRECTS;
  transfer.maxResponseBytes = job.maxResponseBytes;
  transfer.keepGoing = [this, &job](uint64_t received, uint64_t total) {
    if (job.raw->isCancelled()) return false;
    if (const auto& progress = job.progress) {
      if (received != progress->received.exchange(received)) {
        progress->total = total;
        postProgress(progress);
      }
    }
    std::lock_guard lock(mutex);
    return !stopping;
  };
  curl->perform(transfer);
  job.responseCode = transfer.responseCode;
  // A file has no status; it was read whole.
  if (job.localFile && transfer.failure.empty()) job.responseCode = 200;
  job.body = std::move(transfer.body);
  job.error = std::move(transfer.error);
  job.failure = std::move(transfer.failure);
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
      if (Director* current = Director::peekInstance())
        current->getEventDispatcher().dispatchCustomEvent(HttpClient::ANSWER_EVENT,
                                                          job->request->getTag());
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
  if (const net_detail::CurlModule* curl = net_detail::curlModule()) curl->globalInit();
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
  if (const net_detail::CurlModule* curl = net_detail::curlModule()) curl->globalCleanup();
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
