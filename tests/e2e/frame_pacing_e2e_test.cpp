// A headless fixed-step run submits frames as fast as the main thread can; the software
// rasterizer draws them on its own threads, and every frame queued in it holds memory. With
// --frame-stats the host waits for every frame, so that run never queues: a run without it must
// peak at about the same resident memory, not at that plus a queue of frames.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "support/headless_run.h"
#include "support/temp_dir.h"

namespace {

// One frame in flight and llvmpipe's own working set differ from none by a few MB; a queue of
// frames, as an unpaced run builds one, by tens.
constexpr double TOLERANCE_MB = 12;

// Peak resident MB of a whole headless run of the intro, which draws a new picture every frame.
double peakMegabytes(const std::vector<std::string>& extra) {
  testing_support::TempDir dir;
  std::vector<std::string> args = {"--seconds", "5"};
  args.insert(args.end(), extra.begin(), extra.end());
  for (std::string& arg : args)
    if (arg == "STATS") arg = dir.file("frames.csv");
  testing_support::HeadlessProcess process =
      testing_support::startHeadless(GLEBNIK_EXECUTABLE, GLEBNIK_BAKED_ASSETS, dir, args);
  if (process.pid == 0) return 0;
  int status = 0;
  rusage usage{};
  EXPECT_EQ(wait4(process.pid, &status, 0, &usage), process.pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << testing_support::readFile(dir.file("stderr.txt"));
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

TEST(FramePacingEndToEnd, RunPeaksNoHigherThanOneThatWaitsForEveryFrame) {
  const double waiting = peakMegabytes({"--frame-stats", "STATS"});
  const double paced = peakMegabytes({});
  ASSERT_GT(waiting, 0);
  EXPECT_LE(paced, waiting + TOLERANCE_MB)
      << "peak " << paced << " MB without --frame-stats, " << waiting << " MB with it";
}

}  // namespace
