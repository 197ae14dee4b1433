// A fixed set of worker threads draining one queue of tasks: the highest priority first, and
// in order of submission among equals. Tasks must not throw (the baker
// wraps each product's build and records its error itself).
#pragma once

#include <condition_variable>
#include <cstdint>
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

  void submit(std::function<void()> task, double priority = 0);
  // Blocks until every submitted task has finished.
  void wait();

 private:
  void work();

  std::mutex mutex;
  std::condition_variable taskReady;
  std::condition_variable allDone;
  struct Task {
    double priority = 0;
    uint64_t order = 0;
    std::function<void()> run;
    bool operator<(const Task& other) const {  // the heap's front is the greatest
      if (priority != other.priority) return priority < other.priority;
      return order > other.order;
    }
  };
  std::vector<Task> tasks;  // a heap: the front is the next to run
  uint64_t submitted = 0;
  int running = 0;
  bool stopping = false;
  std::vector<std::thread> workers;
};

}  // namespace bake
