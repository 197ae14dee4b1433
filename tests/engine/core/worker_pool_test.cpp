/*
 * Checks that a pool of threads runs submitted jobs, carries results and exceptions back through
 * futures, and spreads indexed calls with forEach. Each test but the last makes its own pool and
 * picks the thread count to force a situation: with one thread, jobs have to queue behind each
 * other. Counters shared between jobs are atomic, since the jobs run on other threads.
 */
#include "engine/core/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using engine::WorkerPool;

namespace {

TEST(WorkerPoolTest, SubmittedJobsRunAndTheirResultsComeBack) {
  WorkerPool pool(3);
  std::vector<std::future<int>> results;
  for (int i = 0; i < 50; ++i)
    results.push_back(pool.submit([i] { return i * i; }));
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(results[i].get(), i * i);
  // A job without a result reports only that it ended.
  std::atomic<bool> ran{false};
  pool.submit([&] { ran = true; }).get();
  EXPECT_TRUE(ran);
}

TEST(WorkerPoolTest, AThrowingJobReportsItsExceptionAndThePoolGoesOn) {
  WorkerPool pool(1);
  std::future<int> failing = pool.submit([]() -> int { throw std::runtime_error("bad picture"); });
  // The pool has one thread, so this job can only run if that thread outlived the exception.
  std::future<int> after = pool.submit([] { return 7; });
  try {
    failing.get();
    FAIL() << "the exception was not carried to the future";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "bad picture");
  }
  EXPECT_EQ(after.get(), 7);
}

TEST(WorkerPoolTest, ForEachCallsEveryIndexOnce) {
  WorkerPool pool(4);
  struct Case {
    size_t count;
    unsigned helpers;
  };
  // ~0u is the largest unsigned value, so it sets no real limit on helpers, while 0 leaves the
  // caller to make the calls itself. For count 0 the vector is empty, and there is no index to
  // call.
  for (const Case& c : {Case{0, ~0u}, Case{1, ~0u}, Case{2, 0}, Case{100, 1}, Case{1000, ~0u}}) {
    std::vector<std::atomic<int>> calls(c.count);
    pool.forEach(
        c.count, [&](size_t i) { ++calls[i]; }, c.helpers);
    for (size_t i = 0; i < c.count; ++i)
      EXPECT_EQ(calls[i].load(), 1) << "index " << i << " of " << c.count;
  }
}

TEST(WorkerPoolTest, ForEachRethrowsAfterEveryCallHasEnded) {
  WorkerPool pool(3);
  // A throwing call skips its decrement. The count seen in the handler is 1 for index 5 plus one
  // for each call still under way, so exactly 1 means there were none.
  std::atomic<int> running{0};
  std::atomic<int> seenRunningAtThrow{-1};
  try {
    pool.forEach(64, [&](size_t i) {
      ++running;
      if (i == 5) throw std::out_of_range("index 5");
      --running;
    });
    FAIL() << "forEach did not rethrow";
  } catch (const std::out_of_range& error) {
    EXPECT_EQ(std::string(error.what()), "index 5");
    // Only the throwing call is left counted: every other call had ended.
    seenRunningAtThrow = running.load();
  }
  EXPECT_EQ(seenRunningAtThrow.load(), 1);
}

TEST(WorkerPoolTest, AJobMayRunForEachEvenWhenItHoldsTheOnlyThread) {
  // A forEach that waited for its helpers to start would wait here for ever: the one thread is
  // the one waiting.
  WorkerPool pool(1);
  std::future<size_t> sum = pool.submit([&pool] {
    std::vector<size_t> parts(16, 0);
    // Each call writes only its own element, so no lock is needed; 0 + 1 + ... + 15 is 120.
    pool.forEach(parts.size(), [&](size_t i) { parts[i] = i; });
    return std::accumulate(parts.begin(), parts.end(), size_t(0));
  });
  EXPECT_EQ(sum.get(), size_t(120));
}

TEST(WorkerPoolTest, EndingWithWorkQueuedRunsItAndReadiesEveryFuture) {
  auto pool = std::make_unique<WorkerPool>(1);
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  pool->submit([open] { open.wait(); });
  std::atomic<int> ran{0};
  std::vector<std::future<int>> queued;
  for (int i = 0; i < 20; ++i)
    queued.push_back(pool->submit([&ran, i] {
      ++ran;
      return i;
    }));
  // The gate must open before the pool ends: ending it waits for the queued work, and the first
  // job would otherwise hold the only thread for ever.
  gate.set_value();
  pool.reset();
  EXPECT_EQ(ran.load(), 20);
  for (int i = 0; i < 20; ++i) {
    // A wait of zero seconds only asks for the state, so a future left unready fails here instead
    // of blocking in get.
    ASSERT_EQ(queued[i].wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(queued[i].get(), i);
  }
}

TEST(WorkerPoolTest, TheSharedPoolIsOneAndHasThreads) {
  WorkerPool& shared = WorkerPool::shared();
  EXPECT_EQ(&shared, &WorkerPool::shared());
  EXPECT_GE(shared.getThreadCount(), 2u);
  std::set<size_t> seen;
  std::mutex mutex;
  shared.forEach(10, [&](size_t i) {
    std::lock_guard<std::mutex> lock(mutex);
    seen.insert(i);
  });
  EXPECT_EQ(seen.size(), 10u);
}

}  // namespace
