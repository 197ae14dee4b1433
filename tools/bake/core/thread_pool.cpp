/*
 * Workers sleep until a task is queued, pop the best one from a heap under the mutex and run it
 * unlocked, so submissions and other workers go on meanwhile.
 */
#include "tools/bake/core/thread_pool.h"

#include <algorithm>

namespace bake {

ThreadPool::ThreadPool(int threads) {
  if (threads < 1) threads = 1;
  for (int i = 0; i < threads; ++i)
    workers.emplace_back([this] { work(); });
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex);
    // Set under the mutex so that a worker about to sleep cannot miss it.
    stopping = true;
  }
  taskReady.notify_all();
  for (std::thread& worker : workers)
    worker.join();
}

void ThreadPool::submit(std::function<void()> task, double priority) {
  {
    std::lock_guard lock(mutex);
    // The growing number breaks ties: of two tasks with equal priority, the earlier submitted runs
    // first.
    tasks.push_back({priority, submitted++, std::move(task)});
    std::push_heap(tasks.begin(), tasks.end());
  }
  taskReady.notify_one();
}

void ThreadPool::wait() {
  std::unique_lock lock(mutex);
  allDone.wait(lock, [this] { return tasks.empty() && running == 0; });
}

void ThreadPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex);
      taskReady.wait(lock, [this] { return stopping || !tasks.empty(); });
      // Tested instead of `stopping`, so queued tasks are still run before the workers exit.
      if (tasks.empty()) return;
      std::pop_heap(tasks.begin(), tasks.end());
      task = std::move(tasks.back().run);
      tasks.pop_back();
      // Raised under the same lock as the pop, so wait() cannot see an empty queue and overlook
      // this task.
      ++running;
    }
    task();
    {
      std::lock_guard lock(mutex);
      --running;
      if (tasks.empty() && running == 0) allDone.notify_all();
    }
  }
}

}  // namespace bake
