// A fixed set of worker threads draining one FIFO of tasks. Tasks must not throw (the baker
// wraps each product's build and records its error itself).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace bake {

class ThreadPool {
 public:
  explicit ThreadPool(int threads);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void submit(std::function<void()> task);
  // Blocks until every submitted task has finished.
  void wait();

 private:
  void work();

  std::mutex mutex;
  std::condition_variable taskReady;
  std::condition_variable allDone;
  std::deque<std::function<void()>> tasks;
  int running = 0;
  bool stopping = false;
  std::vector<std::thread> workers;
};

}  // namespace bake
