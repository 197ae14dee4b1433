// A thread of its own with a second GL context that shares its objects with the one the game
// draws with. Texture uploads handed to it run beside the drawing thread's work: the launch's
// sprite sheets, which the first frame does not show, go into the GL while that frame is drawn.
//
// Jobs run one at a time, in the order they were posted. While the thread is held, only jobs
// posted `first` run: an upload holds the driver's texture lock, so the sheets' uploads would
// hold up the first frame, which does not show them. Each returns the GL texture it made and
// ends with glFinish, so once its future is ready the texture is complete for the drawing
// context as well. A thread whose context could not be made answers every job with 0 without
// running it; the caller then uploads on its own thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace engine {

class GLUploadThread {
 public:
  // `begin` runs first on the new thread and makes the shared context current there (false:
  // no context); `end` runs last on it, after the last job, to release and destroy it.
  GLUploadThread(std::function<bool()> begin, std::function<void()> end);
  // Runs the jobs still queued, then `end`.
  ~GLUploadThread();
  GLUploadThread(const GLUploadThread&) = delete;
  GLUploadThread& operator=(const GLUploadThread&) = delete;

  // `first`: ahead of the jobs already waiting (a picture the next frame shows).
  std::shared_future<unsigned> post(std::function<unsigned()> job, bool first = false);
  // True when every job posted so far has run (so ending the thread would wait for nothing).
  bool idle();
  // From hold() to release(), jobs not posted `first` wait. Whoever is about to wait for a job
  // releases first (Texture2D does); ending the thread runs every job all the same.
  void hold();
  void release();

 private:
  void run(std::function<bool()> begin, std::function<void()> end);

  struct Job {
    std::function<unsigned()> work;
    std::promise<unsigned> done;
    bool first = false;
  };
  // Under the lock.
  bool canTake() const { return !jobs.empty() && (!held || stopping || jobs.front().first); }
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> jobs;
  bool stopping = false;
  bool held = false;
  bool working = false;  // a job taken from `jobs` is running
  std::thread thread;
};

}  // namespace engine
