// The upload thread on its own, without GL: jobs run one at a time in the order posted, one
// posted `first` runs ahead of those still waiting, a thread without a context answers 0 and
// runs nothing, held jobs wait for the release, and the jobs still queued when it ends are run
// before its context goes.
#include "engine/render/gl_upload_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::GLUploadThread;

TEST(GLUploadThread, RunsJobsInOrderWithFirstOnesAhead) {
  std::promise<void> open;
  std::shared_future<void> opened = open.get_future().share();
  std::string order;
  std::string ended;
  {
    // The context "takes its time" until all three are posted, so none has started yet.
    GLUploadThread thread(
        [opened] {
          opened.wait();
          return true;
        },
        [&] { ended = order; });
    auto a = thread.post([&] {
      order += "a";
      return 1u;
    });
    auto b = thread.post([&] {
      order += "b";
      return 2u;
    });
    auto c = thread.post(
        [&] {
          order += "c";
          return 3u;
        },
        true);
    open.set_value();
    EXPECT_EQ(b.get(), 2u);
    EXPECT_EQ(a.get(), 1u);
    EXPECT_EQ(c.get(), 3u);
    EXPECT_EQ(order, "cab");
    thread.post([&] {
      order += "d";
      return 4u;
    });
  }
  EXPECT_EQ(order, "cabd") << "a job queued at the end still runs";
  EXPECT_EQ(ended, "cabd") << "the context ends after the last job";
}

TEST(GLUploadThread, WithoutAContextJobsAreAnsweredZeroAndNotRun) {
  int ran = 0;
  bool ended = false;
  {
    GLUploadThread thread([] { return false; }, [&] { ended = true; });
    std::vector<std::shared_future<unsigned>> results;
    for (int i = 0; i < 3; ++i)
      results.push_back(thread.post([&] {
        ++ran;
        return 7u;
      }));
    for (auto& result : results)
      EXPECT_EQ(result.get(), 0u);
  }
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(ended) << "the end step runs even so, to release what the start made";
}

// Idle means nothing waits and nothing runs: a running job and one queued behind it both count.
TEST(GLUploadThread, IsIdleOnlyWhenEveryJobPostedHasRun) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> started;
  GLUploadThread thread([] { return true; }, nullptr);
  EXPECT_TRUE(thread.idle());
  auto running = thread.post([&] {
    started.set_value();
    released.wait();
    return 1u;
  });
  auto queued = thread.post([] { return 2u; });
  started.get_future().wait();
  EXPECT_FALSE(thread.idle()) << "a job is running and one waits";
  release.set_value();
  EXPECT_EQ(running.get(), 1u);
  EXPECT_EQ(queued.get(), 2u);
  // The answer is given a moment before the thread marks itself free; the minute is only a
  // give-up, so that a thread that never frees itself fails instead of hanging.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!thread.idle() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::yield();
  EXPECT_TRUE(thread.idle());
}

// Held, the thread runs only jobs posted `first`; the others wait for the release, and a thread
// ended while held still runs them.
TEST(GLUploadThread, HeldJobsWaitForTheReleaseAndRunAtTheEnd) {
  std::string order;
  std::shared_future<unsigned> afterRelease;
  {
    GLUploadThread thread([] { return true; }, nullptr);
    thread.hold();
    auto sheet = thread.post([&] {
      order += "s";
      return 1u;
    });
    auto intro = thread.post(
        [&] {
          order += "i";
          return 2u;
        },
        true);
    EXPECT_EQ(intro.get(), 2u);
    EXPECT_EQ(order, "i") << "a held job ran";
    EXPECT_FALSE(thread.idle()) << "a held job still waits";
    thread.release();
    EXPECT_EQ(sheet.get(), 1u);
    EXPECT_EQ(order, "is");

    thread.hold();
    afterRelease = thread.post([&] {
      order += "e";
      return 3u;
    });
  }
  EXPECT_EQ(order, "ise") << "ending the thread ran the job it held";
  EXPECT_EQ(afterRelease.get(), 3u);
}

}  // namespace
