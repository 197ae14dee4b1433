// The upload thread on its own, without GL: jobs run one at a time in the order posted, one
// posted `first` runs ahead of those still waiting, a thread without a context answers 0 and
// runs nothing, and the jobs still queued when it ends are run before its context goes.
#include "engine/render/gl_upload_thread.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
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

}  // namespace
