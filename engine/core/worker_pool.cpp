#include "engine/core/worker_pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>

namespace engine {

namespace {
// The cores this process may run on (taskset narrows them), not all the machine has.
unsigned usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// One forEach call, shared with the helpers it queued: a helper may only start after the call
// has returned, and then finds nothing left to take.
struct Sweep {
  const std::function<void(size_t)>* body = nullptr;
  size_t count = 0;
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex mutex;
  std::condition_variable allDone;
  size_t done = 0;
  std::exception_ptr error;

  // Takes indices until none is left; true when this thread ended the last one.
  void work() {
    size_t ended = 0;
    std::exception_ptr thrown;
    for (size_t i; (i = next.fetch_add(1)) < count; ++ended) {
      if (failed.load()) continue;
      try {
        (*body)(i);
      } catch (...) {
        failed = true;
        if (!thrown) thrown = std::current_exception();
      }
    }
    if (ended == 0) return;
    std::lock_guard<std::mutex> lock(mutex);
    if (thrown && !error) error = thrown;
    done += ended;
    if (done == count) allDone.notify_all();
  }
};
}  // namespace

WorkerPool::WorkerPool(unsigned count) {
  count = std::max(count, 1u);
  threads.reserve(count);
  for (unsigned i = 0; i < count; ++i)
    threads.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  wake.notify_all();
  for (std::thread& thread : threads)
    thread.join();
}

WorkerPool& WorkerPool::shared() {
  static WorkerPool pool(std::clamp(usableCores(), 2u, 8u));
  return pool;
}

void WorkerPool::enqueue(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    jobs.push_back(std::move(job));
  }
  wake.notify_one();
}

void WorkerPool::run() {
  while (true) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex);
      wake.wait(lock, [this] { return stopping || !jobs.empty(); });
      if (jobs.empty()) return;  // stopping, and the queue is drained
      job = std::move(jobs.front());
      jobs.pop_front();
    }
    // Submitted jobs keep their exceptions in their futures; forEach's helpers catch their own.
    job();
  }
}

void WorkerPool::forEach(size_t count, const std::function<void(size_t)>& body, unsigned helpers) {
  if (count == 0) return;
  auto sweep = std::make_shared<Sweep>();
  sweep->body = &body;
  sweep->count = count;
  const size_t wanted = std::min<size_t>({count - 1, helpers, threads.size()});
  for (size_t i = 0; i < wanted; ++i)
    enqueue([sweep] { sweep->work(); });
  sweep->work();
  std::unique_lock<std::mutex> lock(sweep->mutex);
  sweep->allDone.wait(lock, [&] { return sweep->done == count; });
  if (sweep->error) std::rethrow_exception(sweep->error);
}

}  // namespace engine
