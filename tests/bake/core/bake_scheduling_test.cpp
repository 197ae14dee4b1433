// How the bake spends its threads: waiting products start heaviest first (so a parallel bake
// does not end on one long product alone), a product's pictures spread over the bake's --jobs,
// and the per-stage times count the CPU of helper threads and of programs run.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "support/temp_dir.h"
#include "tools/bake/core/baker.h"
#include "tools/bake/core/cpu_time.h"
#include "tools/bake/core/parallel_for.h"
#include "tools/bake/core/thread_budget.h"
#include "tools/bake/core/thread_pool.h"
#include "tools/bake/core/usable_cores.h"

namespace {

void spin(double seconds) {
  double until = bake::threadCpuSeconds() + seconds;
  while (bake::threadCpuSeconds() < until) {
  }
}

// Holds each piece of work until `wanted` distinct threads have taken one. How many threads a
// loop uses must not depend on how soon the scheduler starts a helper: on a busy machine the
// calling thread could otherwise finish every index before a helper it borrowed ran at all.
// The wait gives up after a long while only so that a loop that lends too few threads fails
// instead of hanging; once one piece gave up, none waits again.
class ThreadGathering {
 public:
  explicit ThreadGathering(size_t wanted) : wanted(wanted) {}

  void arrive() {
    std::unique_lock lock(mutex);
    seen.insert(std::this_thread::get_id());
    changed.notify_all();
    if (!changed.wait_for(lock, std::chrono::seconds(60),
                          [&] { return gaveUp || seen.size() >= wanted; }))
      gaveUp = true;
  }

  size_t threads() {
    std::lock_guard lock(mutex);
    return seen.size();
  }

 private:
  const size_t wanted;
  std::mutex mutex;
  std::condition_variable changed;
  std::set<std::thread::id> seen;
  bool gaveUp = false;
};

TEST(BakeThreadPool, WaitingTasksRunHighestPriorityFirstAndEqualsInSubmissionOrder) {
  bake::ThreadPool pool(1);
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  pool.submit([gate] { gate.wait(); });  // holds the only worker while the rest queue up
  std::vector<std::string> ran;
  std::mutex mutex;
  auto record = [&](std::string name) {
    return [&, name] {
      std::lock_guard lock(mutex);
      ran.push_back(name);
    };
  };
  pool.submit(record("light-1"), 1);
  pool.submit(record("heavy"), 100);
  pool.submit(record("none"));
  pool.submit(record("light-2"), 1);
  pool.submit(record("middle"), 10);
  release.set_value();
  pool.wait();
  EXPECT_EQ(ran, (std::vector<std::string>{"heavy", "middle", "light-1", "light-2", "none"}));
}

TEST(BakeParallelFor, RunsEveryIndexOnceInTheGivenOrder) {
  struct Case {
    int count;
    int threads;
    std::vector<int> order;
  };
  const std::vector<Case> cases = {
      {0, 4, {}}, {1, 4, {}}, {7, 1, {}}, {7, 3, {}}, {50, 8, {}}, {4, 1, {3, 1, 0, 2}},
  };
  for (const Case& c : cases) {
    std::vector<std::atomic<int>> seen(static_cast<size_t>(c.count));
    std::vector<int> sequence;
    std::mutex mutex;
    bake::parallelFor(
        c.count, c.threads,
        [&](int i) {
          ++seen[static_cast<size_t>(i)];
          std::lock_guard lock(mutex);
          sequence.push_back(i);
        },
        c.order);
    for (int i = 0; i < c.count; ++i)
      EXPECT_EQ(seen[static_cast<size_t>(i)], 1) << c.count << " on " << c.threads << ": " << i;
    if (c.threads == 1 && !c.order.empty()) {
      EXPECT_EQ(sequence, c.order);
    }
  }
}

TEST(BakeParallelFor, RethrowsTheFirstFailureAfterEveryThreadStopped) {
  std::atomic<int> ran{0};
  EXPECT_THROW(bake::parallelFor(20, 4,
                                 [&](int i) {
                                   ++ran;
                                   if (i == 3) throw std::runtime_error("picture 3");
                                 }),
               std::runtime_error);
  EXPECT_GE(ran.load(), 4);
}

TEST(BakeParallelFor, BooksTheHelpersCpuToTheCallingThread) {
  bake::takeCpuOnBehalf();
  ThreadGathering everyIndexItsOwnThread(4);
  bake::parallelFor(4, 4, [&](int) {
    everyIndexItsOwnThread.arrive();
    spin(0.02);
  });
  ASSERT_EQ(everyIndexItsOwnThread.threads(), 4u);
  // Three helpers spun about 0.02 s each; the calling thread's own share is not on the account.
  EXPECT_GT(bake::takeCpuOnBehalf(), 0.03);
  EXPECT_EQ(bake::takeCpuOnBehalf(), 0.0);
}

TEST(BakeParallelFor, BorrowsThreadsThatFallIdleLaterAndGivesThemAllBack) {
  bake::ThreadBudget budget(3);
  for (int i = 0; i < 3; ++i)
    budget.takeOne();  // a full bake: nothing to lend when the loop starts
  // The first index runs before anything is lent; the rest wait for the two borrowed helpers.
  ThreadGathering ran(3);
  std::atomic<int> lent{0};
  bake::parallelFor(12, budget, [&](int i) {
    if (i == 0) budget.give(2);  // two other products end while the first picture renders
    if (i > 0) ran.arrive();
    spin(0.02);
    lent = std::max(lent.load(), 2 - budget.idleNow());
  });
  EXPECT_EQ(ran.threads(), 3u) << "the calling thread and the two that fell idle";
  EXPECT_EQ(lent.load(), 2);
  EXPECT_EQ(budget.idleNow(), 2) << "every borrowed thread went back";
  // With no index left for a helper, nothing is borrowed at all.
  bake::parallelFor(1, budget, [&](int) { EXPECT_EQ(budget.idleNow(), 2); });
}

TEST(BakeJobs, TheDefaultCountsOnlyTheCoresTheBakeMayRunOn) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(bake::usableCores(), CPU_COUNT(&all));
  // As under `taskset -c N`: one core allowed, one job.
  int first = 0;
  while (!CPU_ISSET(first, &all))
    ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  int cores = bake::usableCores();
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(cores, 1);
}

// One product that spins on the threads the bake lends it, records how many distinct ones ran,
// and runs a program. Its pieces wait for `expectedThreads` threads to have come (see
// ThreadGathering), so the count is what the bake lent, whatever the machine's load.
class BusyStage : public bake::Stage {
 public:
  explicit BusyStage(size_t expectedThreads) : expectedThreads(expectedThreads) {}
  std::string name() const override { return "busy"; }
  int version() const override { return 1; }
  std::vector<bake::Product> plan(const bake::PlanContext&) override {
    bake::Product p;
    p.id = "busy:one";
    p.outputs = {"busy.txt"};
    p.build = [this](bake::BuildContext& build) {
      ThreadGathering ran(expectedThreads);
      build.parallelFor(4, [&](int) {
        ran.arrive();
        spin(0.03);
      });
      threadsUsed = static_cast<int>(ran.threads());
      build.run({"sh", "-c", "i=0; while [ $i -lt 20000 ]; do i=$((i+1)); done"});
      build.writeOutput("busy.txt", "done");
    };
    return {std::move(p)};
  }
  const size_t expectedThreads;
  int threadsUsed = 0;
};

// The stage lives only as long as the bake; what it counted comes out in *threadsUsed.
bake::BakeResult bakeBusy(int* threadsUsed, int jobs, size_t expectedThreads,
                          testing_support::TempDir& dir) {
  std::vector<std::unique_ptr<bake::Stage>> stages;
  auto busy = std::make_unique<BusyStage>(expectedThreads);
  const BusyStage* stage = busy.get();
  stages.push_back(std::move(busy));
  bake::BakeOptions options;
  options.sources = dir.path() / "src";
  options.out = dir.path() / "out";
  options.jobs = jobs;
  options.quiet = true;
  options.log = std::tmpfile();
  bake::BakeResult result = bake::runBake(options, stages);
  std::fclose(options.log);
  if (threadsUsed) *threadsUsed = stage->threadsUsed;
  return result;
}

TEST(BakeThreadBudget, AProductAloneBorrowsTheIdleThreadsAndAFullBakeLendsNone) {
  struct Case {
    int jobs;
    int threads;  // the product's own and the idle ones, at most its four pieces of work
  };
  for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{8, 4}}) {
    testing_support::TempDir dir;
    int threadsUsed = 0;
    ASSERT_TRUE(bakeBusy(&threadsUsed, c.jobs, static_cast<size_t>(c.threads), dir).errors.empty());
    EXPECT_EQ(threadsUsed, c.threads) << "--jobs " << c.jobs;
  }
  bake::ThreadBudget budget(3);
  budget.takeOne();
  EXPECT_EQ(budget.takeIdle(5), 2);
  EXPECT_EQ(budget.takeIdle(1), 0) << "nothing idle is left to lend";
  budget.give(2);
  EXPECT_EQ(budget.idleNow(), 2);
}

// Products that wait (here on each other, as real ones wait on the disk and their programs):
// one job still has several under way at once, and no more than its share.
class WaitingStage : public bake::Stage {
 public:
  std::string name() const override { return "waiting"; }
  int version() const override { return 1; }
  std::vector<bake::Product> plan(const bake::PlanContext&) override {
    std::vector<bake::Product> products;
    for (int i = 0; i < 3 * bake::kProductsPerJob; ++i) {
      bake::Product p;
      p.id = "waiting:" + std::to_string(i);
      p.outputs = {"waiting" + std::to_string(i) + ".txt"};
      p.build = [this, i](bake::BuildContext& build) {
        std::unique_lock lock(mutex);
        most = std::max(most, ++inFlight);
        changed.notify_all();
        // Wait until a full share is under way (or give up, should the bake never get there).
        changed.wait_for(lock, std::chrono::seconds(60),
                         [&] { return inFlight >= bake::kProductsPerJob || done > 0; });
        --inFlight;
        ++done;
        changed.notify_all();
        lock.unlock();
        build.writeOutput("waiting" + std::to_string(i) + ".txt", "done");
      };
      products.push_back(std::move(p));
    }
    return products;
  }
  std::mutex mutex;
  std::condition_variable changed;
  int inFlight = 0, most = 0, done = 0;
};

TEST(BakeJobs, OneJobKeepsSeveralWaitingProductsUnderWay) {
  testing_support::TempDir dir;
  std::vector<std::unique_ptr<bake::Stage>> stages;
  auto waiting = std::make_unique<WaitingStage>();
  WaitingStage* stage = waiting.get();
  stages.push_back(std::move(waiting));
  bake::BakeOptions options;
  options.sources = dir.path() / "src";
  options.out = dir.path() / "out";
  options.jobs = 1;
  options.quiet = true;
  options.log = std::tmpfile();
  bake::BakeResult result = bake::runBake(options, stages);
  std::fclose(options.log);
  EXPECT_TRUE(result.errors.empty());
  EXPECT_EQ(stage->most, bake::kProductsPerJob);
}

TEST(BakeStageTimes, ReportWallAndTheCpuOfHelpersAndProgramsPerStage) {
  testing_support::TempDir dir;
  bake::BakeResult result = bakeBusy(nullptr, 2, 2, dir);
  ASSERT_TRUE(result.errors.empty());
  ASSERT_EQ(result.stageTimes.size(), 1u);
  const bake::StageTime& time = result.stageTimes[0];
  EXPECT_EQ(time.stage, "busy");
  EXPECT_EQ(time.built, 1);
  // Four spins of 0.03 s on two threads, plus the shell's loop: more CPU than the product's own
  // thread alone shows.
  EXPECT_GT(time.cpuSeconds, 0.1);
  EXPECT_GT(time.wallSeconds, 0.0);
}

}  // namespace
