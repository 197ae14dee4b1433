// A few threads, made once, that run short jobs handed to them: the launch's picture decodes.
//
// Why not a std::thread per job: making a thread copies the thread-local data of every loaded
// library under the dynamic loader's lock, and the GL driver holds that lock for tens of
// milliseconds while it loads (relocating Mesa's LLVM). A thread made while it loads waits for
// all of that; threads made before it started never ask for the lock again. The host makes the
// shared pool before it starts the driver.
//
// Jobs run in the order they were queued. A job's exception is carried to whoever waits for it.
// forEach lets the calling thread take part, so a job may itself call forEach without ever
// waiting for a thread that is busy waiting in turn.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class WorkerPool {
 public:
  // At least one thread.
  explicit WorkerPool(unsigned threads);
  // Runs every job still queued, then ends the threads: a future handed out is always made
  // ready, by a value or by the job's exception.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The process's pool, made on first use with one thread per core this process may run on
  // (at most 8; at least 2).
  static WorkerPool& shared();

  unsigned getThreadCount() const { return static_cast<unsigned>(threads.size()); }

  // Queues `job`; its result, or its exception, comes back through the future.
  template <typename Job>
  std::future<std::invoke_result_t<Job&>> submit(Job job) {
    using Result = std::invoke_result_t<Job&>;
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(job));
    std::future<Result> result = task->get_future();
    enqueue([task] { (*task)(); });
    return result;
  }

  // Calls body(i) for every i in [0, count), on the calling thread and on up to `helpers` of
  // the pool's threads at once, and returns when all have returned. The first exception a call
  // threw is rethrown here once every call has ended (the calls not yet begun are skipped).
  void forEach(size_t count, const std::function<void(size_t)>& body, unsigned helpers = ~0u);

 private:
  void enqueue(std::function<void()> job);
  void run();

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  bool stopping = false;
  std::vector<std::thread> threads;
};

}  // namespace engine
