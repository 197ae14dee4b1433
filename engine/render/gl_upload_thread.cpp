/*
 * Runs queued jobs one after another on a worker thread. post, hold, release and the destructor
 * change shared state under one mutex and wake the worker where it may proceed; run sleeps until
 * canTake or stopping lets it go on. Results travel back through each job's promise.
 */
#include "engine/render/gl_upload_thread.h"

#include <utility>

namespace engine {

GLUploadThread::GLUploadThread(std::function<bool()> begin, std::function<void()> end) {
  thread = std::thread([this, begin = std::move(begin), end = std::move(end)]() mutable {
    run(std::move(begin), std::move(end));
  });
}

GLUploadThread::~GLUploadThread() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  wake.notify_one();
  thread.join();
}

std::shared_future<unsigned> GLUploadThread::post(std::function<unsigned()> job, bool first) {
  std::shared_future<unsigned> result;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (first) {
      jobs.push_front(Job{std::move(job), {}, true});
      // Taken under the lock: once it is released, the worker may already have moved the job out
      // of the queue.
      result = jobs.front().done.get_future().share();
    } else {
      jobs.push_back(Job{std::move(job), {}, false});
      result = jobs.back().done.get_future().share();
    }
  }
  wake.notify_one();
  return result;
}

bool GLUploadThread::idle() {
  std::lock_guard<std::mutex> lock(mutex);
  return jobs.empty() && !working;
}

void GLUploadThread::hold() {
  std::lock_guard<std::mutex> lock(mutex);
  held = true;
}

void GLUploadThread::release() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!held) return;
    held = false;
  }
  wake.notify_one();
}

void GLUploadThread::run(std::function<bool()> begin, std::function<void()> end) {
  const bool hasContext = begin();
  while (true) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex);
      wake.wait(lock, [this] { return stopping || canTake(); });
      if (jobs.empty()) break;  // stopping, and nothing is left to do
      job = std::move(jobs.front());
      jobs.pop_front();
      working = true;
    }
    // Run without the lock, so post and idle need not wait for a long job.
    const unsigned made = hasContext ? job.work() : 0u;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Cleared before the promise is set, so a caller woken by the last future finds idle() true.
      working = false;
    }
    job.done.set_value(made);
  }
  if (end) end();
}

}  // namespace engine
